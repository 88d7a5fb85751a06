#pragma once

#include <QString>
#include <QTemporaryDir>

#include <map>
#include <optional>

// SANE's "test" backend as the only scanner, for the life of the object: a
// private SANE_CONFIG_DIR whose dll.conf names "test" and whose test.conf is
// a copy of the backend's own with the given settings changed. No scanner
// of the machine is touched. The settings are read when SANE is initialised,
// so set them before a source is first used.
class SaneTestDevice {
public:
    explicit SaneTestDevice(const std::map<QString, QString>& settings = {});
    ~SaneTestDevice();
    SaneTestDevice(const SaneTestDevice&) = delete;
    SaneTestDevice& operator=(const SaneTestDevice&) = delete;

    // Rewrites test.conf with these settings changed (e.g. "read-status-code").
    void configure(const std::map<QString, QString>& settings);
    QString configDir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::optional<QByteArray> m_previous;
};
