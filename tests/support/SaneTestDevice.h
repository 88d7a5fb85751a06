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
    // Settings that make a page take about a minute to arrive: a scanner
    // that stalls.
    static std::map<QString, QString> stalledPage();
    ~SaneTestDevice();
    SaneTestDevice(const SaneTestDevice&) = delete;
    SaneTestDevice& operator=(const SaneTestDevice&) = delete;

    // Rewrites test.conf with these settings changed (e.g. "read-status-code").
    void configure(const std::map<QString, QString>& settings);
    // Adds SANE's network backend, asking the scanner server at this address
    // (on SANE's port) for its scanners whenever the scanners are listed.
    void addNetworkHost(const QString& address);
    QString configDir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::optional<QByteArray> m_previous;
};
