// First of all: glib's headers use Qt's keywords as names.
#include <gmime/gmime.h>

#include "MimeMailItem.h"

#include "platform/core/AppError.h"
#include "platform/core/FileNames.h"
#include "platform/registry/SecureFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <mutex>

namespace office {

namespace {

const QString kSource = QStringLiteral("MimeMailItem");
// Saved mails and attachments are the user's documents, readable as any.
constexpr QFileDevice::Permissions kDocumentPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
    QFileDevice::ReadOther;

// Lets a unique_ptr hold a GObject: it gives back one reference rather than deleting, so it suits
// only pointers whose reference the caller owns.
struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object)
            g_object_unref(object);
    }
};
template <typename T> using GPtr = std::unique_ptr<T, GObjectUnref>;

struct ParserOptionsFree {
    void operator()(GMimeParserOptions* options) const { g_mime_parser_options_free(options); }
};

// GMime must be initialised before it parses anything; call_once keeps this to a single run even
// when several threads open mails.
void initGMime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

QString fromUtf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

// What the parser found wrong in a way that loses part of the mail.
struct ParseProblems {
    QString first;
};

// GMime calls this during parsing, with data pointing at Open's ParseProblems. Only the first
// serious problem is kept, with its byte offset, and Open refuses the mail if there is one.
void onParserWarning(gint64 offset, GMimeParserWarning code, const gchar* item, gpointer data) {
    auto* problems = static_cast<ParseProblems*>(data);
    QString text;
    switch (code) {
    case GMIME_WARN_TRUNCATED_MESSAGE:
        text = QStringLiteral("the message is truncated");
        break;
    case GMIME_WARN_MALFORMED_MESSAGE:
        text = QStringLiteral("the message is malformed");
        break;
    case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY:
        text = QStringLiteral("a multipart has no boundary");
        break;
    case GMIME_CRIT_NESTING_OVERFLOW:
        text = QStringLiteral("its parts are nested too deeply");
        break;
    case GMIME_CRIT_PART_WITHOUT_HEADERS_OR_CONTENT:
        text = QStringLiteral("a part has neither headers nor content");
        break;
    // Other warnings are tolerated, since many real mails break small rules and can still be read.
    default:
        return;
    }
    if (problems->first.isEmpty())
        problems->first = QStringLiteral("%1 (at byte %2)").arg(text).arg(offset);
}

// Copies the bytes out, because the stream's buffer goes when the caller releases the stream.
QByteArray streamBytes(GMimeStream* stream) {
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

// Writing the wrapper out undoes the transfer encoding, such as base64, so the result is the
// file's own bytes. A part without content gives an empty array.
QByteArray decodedContent(GMimePart* part) {
    GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
    if (!wrapper)
        return {};
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(wrapper, out.get());
    return streamBytes(out.get());
}

QByteArray serialized(GMimeObject* object) {
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(object, nullptr, out.get());
    return streamBytes(out.get());
}

bool isAttachment(GMimeObject* object) {
    GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object);
    return disposition && g_mime_content_disposition_is_attachment(disposition);
}

struct Walk {
    std::vector<std::pair<QString, QByteArray>> attachments;
    QString body;
    bool bodyFound = false;
};

// Called for each part of the mail; sorts it into the attachments or the body of the Walk behind
// data. The order of the tests matters, as a named text file must be taken as an attachment before
// the body test sees it.
void visitPart(GMimeObject* /*parent*/, GMimeObject* object, gpointer data) {
    auto* walk = static_cast<Walk*>(data);
    if (GMIME_IS_MESSAGE_PART(object)) {
        // An attached mail: its file name, if any, from the headers.
        QString name =
            fromUtf8(g_mime_object_get_content_disposition_parameter(object, "filename"));
        if (name.isEmpty())
            name = fromUtf8(g_mime_object_get_content_type_parameter(object, "name"));
        // A nested mail with neither a name nor an attachment disposition is not listed. A listed
        // one is stored as its whole serialized source, headers included.
        if (!name.isEmpty() || isAttachment(object)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            walk->attachments.emplace_back(name,
                                           inner ? serialized(GMIME_OBJECT(inner)) : QByteArray());
        }
        return;
    }
    // Multipart containers hold no content of their own, so they are passed over.
    if (!GMIME_IS_PART(object))
        return;
    GMimePart* part = GMIME_PART(object);
    const char* name = g_mime_part_get_filename(part);
    if ((name && *name) || isAttachment(object)) {
        walk->attachments.emplace_back(fromUtf8(name), decodedContent(part));
        return;
    }
    // The first unnamed text/plain part becomes the body and later ones are ignored. A mail with
    // only an HTML text keeps an empty body.
    if (!walk->bodyFound && GMIME_IS_TEXT_PART(object)) {
        GMimeContentType* type = g_mime_object_get_content_type(object);
        if (type && g_mime_content_type_is_type(type, "text", "plain")) {
            // The text comes converted to UTF-8 in memory that the caller owns, hence the g_free.
            char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(object));
            walk->body = fromUtf8(text);
            g_free(text);
            walk->bodyFound = true;
        }
    }
}

} // namespace

MimeMailItem::MimeMailItem(QByteArray raw, MailPropertyStore store)
    : m_raw(std::move(raw)), m_store(std::move(store)) {}

// Parses the bytes once and copies subject, body and attachments into the item, so no GMime object
// outlives this call. Every check comes before the item is built, so a refused mail leaves nothing
// behind.
std::shared_ptr<MimeMailItem> MimeMailItem::Open(const QByteArray& raw, MailPropertyStore store) {
    initGMime();
    auto unreadable = [](const QString& why) {
        return AppError(5, QStringLiteral("The mail cannot be read: %1").arg(why), kSource);
    };
    if (raw.trimmed().isEmpty())
        throw unreadable(QStringLiteral("it is empty"));

    GPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    ParseProblems problems;
    std::unique_ptr<GMimeParserOptions, ParserOptionsFree> options(g_mime_parser_options_new());
    // The options keep a raw pointer to problems, which therefore has to live until parsing is
    // done.
    g_mime_parser_options_set_warning_callback(options.get(), onParserWarning, &problems);
    GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), options.get()));
    if (!message)
        throw unreadable(QStringLiteral("it is not a mail"));
    // The parser can return a message even after a serious problem, so a non-null result is not
    // enough.
    if (!problems.first.isEmpty())
        throw unreadable(problems.first);
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message.get()));
    if (!headers || g_mime_header_list_get_count(headers) == 0 ||
        !g_mime_message_get_mime_part(message.get()))
        throw unreadable(QStringLiteral("it has no mail headers"));

    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<MimeMailItem> item(new MimeMailItem(raw, std::move(store)));
    item->m_subject = fromUtf8(g_mime_message_get_subject(message.get())).trimmed();
    item->m_messageId = fromUtf8(g_mime_message_get_message_id(message.get())).trimmed();
    Walk walk;
    g_mime_message_foreach(message.get(), visitPart, &walk);
    item->m_body = walk.body;
    // Names are cleaned here once, so AttachmentFileName returns the cleaned name and not the one
    // in the mail.
    for (auto& [name, content] : walk.attachments)
        item->m_attachments.push_back({SafeFileName(name), std::move(content)});
    return item;
}

QString MimeMailItem::SafeFileName(const QString& name) {
    // Control characters go, and so do format characters: a name must show
    // as what it is.
    QString clean;
    clean.reserve(name.size());
    for (const QChar c : filenames::DropFormatCharacters(name))
        if (c.category() != QChar::Other_Control && c != QChar(0x7F))
            clean += c;
    // Both slash kinds separate, whatever the platform, and only the last piece is kept:
    // "C:\docs\a.txt" gives "a.txt" and "../../b.pdf" gives "b.pdf".
    const QStringList parts =
        clean.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts);
    // A short extension is kept: the file still opens with its program.
    QString base = filenames::FitFileName(parts.isEmpty() ? QString() : parts.last().trimmed());
    // "." and ".." name folders and an empty name names nothing, so these become "attachment". Two
    // attachments can end up with the same name.
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("attachment");
    return base;
}

const MimeMailItem::Attachment& MimeMailItem::attachment(int index) const {
    // Indexes count from 1: with three attachments 1 to 3 are valid, 0 and 4 throw, and index 3
    // reads element 2.
    if (index < 1 || index > AttachmentCount())
        throw AppError(9, QStringLiteral("Array index out of bounds: attachment %1").arg(index),
                       kSource);
    return m_attachments[size_t(index - 1)];
}

QString MimeMailItem::AttachmentFileName(int index) const {
    return attachment(index).fileName;
}

QByteArray MimeMailItem::AttachmentContent(int index) const {
    return attachment(index).content;
}

namespace {

// Creates the file or throws: error 58 when the path is taken, 75 with the reason for any other
// failure. The argument what becomes the error's source.
void createFile(const QString& path, const QByteArray& data, const QString& what) {
    QString why;
    switch (securefile::createExclusively(path, data, kDocumentPermissions, &why)) {
    case securefile::CreateResult::Created:
        return;
    case securefile::CreateResult::Exists:
        throw AppError(58, QStringLiteral("File already exists: %1").arg(path), what);
    case securefile::CreateResult::Failed:
        break;
    }
    throw AppError(
        75, QStringLiteral("Path/File access error: cannot write %1 (%2)").arg(path, why), what);
}

} // namespace

void MimeMailItem::AttachmentSaveAsFile(int index, const QString& path) {
    createFile(path, attachment(index).content, kSource + QStringLiteral(".SaveAsFile"));
}

void MimeMailItem::SaveAs(const QString& path, int format) {
    // The format is checked before anything is written, so a wrong one leaves no file.
    if (format != kOlMsg)
        throw AppError(5,
                       QStringLiteral("Invalid procedure call or argument: format %1").arg(format),
                       kSource + QStringLiteral(".SaveAs"));
    // The bytes go out as they were received; storedValue relies on this when it compares a saved
    // copy with the mail.
    createFile(path, m_raw, kSource + QStringLiteral(".SaveAs"));
}

namespace {

// More than the mail program's marks ever add to a mail.
constexpr qint64 kMarksBytes = 4096;

// The mail without the headers in which the mail program keeps its own marks
// (read, replied, tags): they change while the mail stays the same.
QByteArray withoutProgramMarks(const QByteArray& raw) {
    QByteArray kept;
    kept.reserve(raw.size());
    bool dropping = false;
    qsizetype at = 0;
    while (at < raw.size()) {
        qsizetype end = raw.indexOf('\n', at);
        // The end includes the newline; a last line without one runs to the end of the data.
        end = end < 0 ? raw.size() : end + 1;
        const QByteArray line = raw.mid(at, end - at);
        at = end;
        // The first blank line ends the headers. The rest is appended untouched after the loop, so
        // body text that starts with "X-Mozilla-" still counts as content.
        if (line == "\n" || line == "\r\n") {
            kept += line;
            break;
        }
        // A line that starts with a space or tab continues the header above, so it shares that
        // header's fate and leaves dropping unchanged.
        const bool continued = line.startsWith(' ') || line.startsWith('\t');
        if (!continued)
            dropping = line.toLower().startsWith("x-mozilla-");
        if (!dropping)
            kept += line;
    }
    return kept + raw.mid(at);
}

QByteArray contentHash(const QByteArray& raw) {
    return QCryptographicHash::hash(withoutProgramMarks(raw), QCryptographicHash::Sha256);
}

} // namespace

// The store knows a mail by its content: a Message-ID is the sender's to
// choose, and another mail may carry the same one.
QString MimeMailItem::storeKey() const {
    // The key is the prefix and 64 hex digits. It stays the same when the mail program marks the
    // mail, and changes with any other change to the bytes.
    return QStringLiteral("sha256:") + QString::fromLatin1(contentHash(m_raw).toHex());
}

std::optional<QString> MimeMailItem::storedValue(const QString& name) const {
    // A value under the content key wins. Each lookup hashes the whole mail and reads the store's
    // file.
    if (const auto stored = m_store.Find(storeKey(), name))
        return stored;
    // Paths stored earlier under the Message-ID count only for the mail whose
    // content is in that file.
    if (m_messageId.isEmpty() || name != QLatin1String("path"))
        return std::nullopt;
    const auto earlier = m_store.Find(m_messageId, name);
    if (!earlier)
        return std::nullopt;
    // The older entry is believed only if its file still holds this mail. For a mail of 100000
    // bytes, a file of 104096 is read and compared, one of 104097 is not.
    QFile saved(*earlier);
    // The saved copy may differ only by the mail program's marks; a file of
    // quite another size is not read.
    if (!saved.open(QIODevice::ReadOnly) || qAbs(saved.size() - m_raw.size()) > kMarksBytes ||
        contentHash(saved.readAll()) != contentHash(m_raw))
        return std::nullopt;
    return earlier;
}

bool MimeMailItem::HasUserProperty(const QString& name) const {
    return m_properties.contains(name) || storedValue(name).has_value();
}

void MimeMailItem::AddUserProperty(const QString& name, int type) {
    // Adding a property that exists keeps its value. A new one starts empty and lives only in this
    // object until SetUserProperty writes it to the store.
    if (!HasUserProperty(name))
        m_properties.insert(name, QString());
}

QString MimeMailItem::UserPropertyValue(const QString& name) const {
    // The store is asked first, so a value written through another object for the same mail is
    // seen here. An unknown name gives an empty string.
    if (const auto stored = storedValue(name))
        return *stored;
    return m_properties.value(name);
}

void MimeMailItem::SetUserProperty(const QString& name, const QString& value) {
    if (!HasUserProperty(name))
        throw AppError(438, QStringLiteral("The mail has no user property \"%1\"").arg(name),
                       kSource + QStringLiteral(".UserProperties"));
    // The store is written first: if that throws, the value in memory stays as it was.
    m_store.SetValue(storeKey(), name, value);
    m_properties.insert(name, value);
}

} // namespace office
