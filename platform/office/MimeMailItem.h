#pragma once

#include "MailItem.h"
#include "MailPropertyStore.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A mail read from its raw RFC 822 bytes, as the mail program hands it over.
namespace office {

class MimeMailItem : public IMailItem {
public:
    // Throws AppError when the bytes are not a readable mail (nothing is kept
    // then). User properties are kept in the given store, by the mail's
    // content.
    static std::shared_ptr<MimeMailItem> Open(const QByteArray& raw,
                                              MailPropertyStore store = MailPropertyStore());

    QString Text() const override { return m_subject; }
    QString Body() const override { return m_body; }
    int AttachmentCount() const override { return int(m_attachments.size()); }
    QString AttachmentFileName(int index) const override;
    // Writes the decoded content to a new file; an existing file is refused.
    void AttachmentSaveAsFile(int index, const QString& path) override;
    // Writes the raw mail to a new file; an existing file is refused.
    void SaveAs(const QString& path, int format) override;
    // The mail stays in the mail program: there is nothing to keep.
    void Save() override {}

    bool HasUserProperty(const QString& name) const override;
    void AddUserProperty(const QString& name, int type) override;
    QString UserPropertyValue(const QString& name) const override;
    void SetUserProperty(const QString& name, const QString& value) override;

    const QByteArray& Raw() const { return m_raw; }
    // Empty when the mail has none.
    const QString& MessageId() const { return m_messageId; }
    // The decoded content of an attachment (from 1).
    QByteArray AttachmentContent(int index) const;

    // A name the mail gives an attachment made safe as a file's base name.
    static QString SafeFileName(const QString& name);

private:
    struct Attachment {
        QString fileName;
        QByteArray content;
    };

    MimeMailItem(QByteArray raw, MailPropertyStore store);
    const Attachment& attachment(int index) const;
    QString storeKey() const;
    std::optional<QString> storedValue(const QString& name) const;

    QByteArray m_raw;
    MailPropertyStore m_store;
    QString m_subject;
    QString m_body;
    QString m_messageId;
    std::vector<Attachment> m_attachments;
    // Properties added on this object, with their values.
    QMap<QString, QString> m_properties;
};

} // namespace office
