#include "SaneTwain.h"

#include "ImageFiles.h"
#include "SelectSourceDialog.h"
#include "SourceDialog.h"
#include "TwainCodes.h"
#include "TwainLog.h"

#include "platform/core/AppError.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <sane/saneopts.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <optional>
#include <utility>

namespace twain {

namespace {

using namespace std::chrono_literals;

const QString kSettingsKey = QStringLiteral("SOFTWARE\\Tallybook");
// The settings the source dialog offers, in the order they are applied: the
// source and mode first, since they decide which of the others apply.
const char* const kDialogOptions[] = {
    SANE_NAME_SCAN_SOURCE, SANE_NAME_SCAN_MODE, SANE_NAME_BIT_DEPTH, SANE_NAME_SCAN_RESOLUTION,
    SANE_NAME_SCAN_TL_X,   SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y};
constexpr int kReadChunk = 64 * 1024;

// Runs a job on a worker thread while this thread keeps handling its events.
// Past the limit (0: none) the job is left to finish in *late and nothing
// comes back.
template <typename T>
std::optional<T> runPumping(std::function<T()> job, std::chrono::milliseconds limit,
                            std::thread* late) {
    std::promise<T> promise;
    std::future<T> result = promise.get_future();
    std::thread worker(
        [job = std::move(job), p = std::move(promise)]() mutable { p.set_value(job()); });
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (result.wait_for(5ms) != std::future_status::ready) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (limit.count() > 0 && std::chrono::steady_clock::now() > deadline) {
            *late = std::move(worker);
            return std::nullopt;
        }
    }
    worker.join();
    return result.get();
}

struct ScanOutcome {
    SANE_Status status = SANE_STATUS_GOOD;
    QImage image;
};

QImage imageFrom(const SANE_Parameters& p, const QByteArray& data) {
    const int bpl = p.bytes_per_line;
    if (bpl <= 0 || p.pixels_per_line <= 0)
        return {};
    const int lines = int(data.size() / bpl);
    const int w = p.pixels_per_line;
    const auto* src = reinterpret_cast<const uchar*>(data.constData());
    const bool grey = p.format == SANE_FRAME_GRAY;
    QImage::Format format = QImage::Format_RGB888;
    if (grey)
        format = p.depth == 1    ? QImage::Format_Mono
                 : p.depth == 16 ? QImage::Format_Grayscale16
                                 : QImage::Format_Grayscale8;
    else if (p.depth == 16)
        format = QImage::Format_RGBX64;
    QImage image(w, lines, format);
    if (image.isNull())
        return {};
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < lines; ++y) {
        const uchar* line = src + qsizetype(y) * bpl;
        uchar* out = image.scanLine(y);
        if (format == QImage::Format_RGBX64) {
            const auto* in = reinterpret_cast<const uint16_t*>(line);
            auto* px = reinterpret_cast<QRgba64*>(out);
            for (int x = 0; x < w; ++x)
                px[x] = QRgba64::fromRgba64(in[3 * x], in[3 * x + 1], in[3 * x + 2], 0xffff);
        } else if (!grey && p.depth == 1) {
            // One bit a channel: a set bit is the channel at full strength.
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int bit = 3 * x + c;
                    out[bit] = (line[bit / 8] & (0x80 >> (bit % 8))) ? 255 : 0;
                }
        } else {
            std::memcpy(out, line, size_t(std::min<qsizetype>(bpl, image.bytesPerLine())));
        }
    }
    return image;
}

// One page from the device: start, read to the end of the frame.
ScanOutcome readPage(const SaneApi& api, SANE_Handle h) {
    ScanOutcome r;
    r.status = api.start(h);
    if (r.status != SANE_STATUS_GOOD)
        return r;
    SANE_Parameters p{};
    r.status = api.get_parameters(h, &p);
    if (r.status != SANE_STATUS_GOOD)
        return r;
    if ((p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) || !p.last_frame) {
        r.status = SANE_STATUS_UNSUPPORTED;
        return r;
    }
    QByteArray data;
    if (p.lines > 0)
        data.reserve(qsizetype(p.lines) * p.bytes_per_line);
    std::vector<SANE_Byte> chunk(kReadChunk);
    for (;;) {
        SANE_Int len = 0;
        const SANE_Status st = api.read(h, chunk.data(), kReadChunk, &len);
        if (st == SANE_STATUS_EOF)
            break;
        if (st != SANE_STATUS_GOOD) {
            r.status = st;
            return r;
        }
        data.append(reinterpret_cast<const char*>(chunk.data()), len);
    }
    r.image = imageFrom(p, data);
    if (r.image.isNull())
        r.status = SANE_STATUS_NO_MEM;
    return r;
}

QString unitText(SANE_Unit unit) {
    switch (unit) {
    case SANE_UNIT_PIXEL:
        return QStringLiteral("px");
    case SANE_UNIT_BIT:
        return QStringLiteral("bit");
    case SANE_UNIT_MM:
        return QStringLiteral("mm");
    case SANE_UNIT_DPI:
        return QStringLiteral("dpi");
    case SANE_UNIT_PERCENT:
        return QStringLiteral("%");
    default:
        return {};
    }
}

double wordValue(const SANE_Option_Descriptor* d, SANE_Word w) {
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

// Some backends reset the termination signals to their defaults when their
// reader starts (written for a forked reader, it hits the whole process when
// the reader is a thread): the session's end would then kill the program
// instead of asking it to end. The program's own handling comes back once
// the page is read.
class KeptTerminationSignals {
public:
    KeptTerminationSignals() {
        for (size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], nullptr, &m_saved[i]);
    }
    ~KeptTerminationSignals() {
        for (size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &m_saved[i], nullptr);
    }
    KeptTerminationSignals(const KeptTerminationSignals&) = delete;
    KeptTerminationSignals& operator=(const KeptTerminationSignals&) = delete;

private:
    static constexpr std::array kSignals{SIGTERM, SIGHUP, SIGINT};
    struct sigaction m_saved[kSignals.size()]{};
};

} // namespace

SaneTwain::SaneTwain(QString libraryName) : m_libraryName(std::move(libraryName)) {}

SaneTwain::~SaneTwain() {
    joinLister();
    if (m_api.loaded()) {
        if (m_device) {
            m_api.cancel(m_device);
            m_api.close(m_device);
        }
        if (m_initialised)
            m_api.exit();
    }
}

void SaneTwain::bind() {
    if (m_api.loaded())
        return;
    if (!m_api.load(m_libraryName)) {
        qCWarning(lcTwain) << "cannot load" << m_libraryName << m_api.error();
        throw AppError(
            48, QStringLiteral("Error in loading DLL %1: %2").arg(m_libraryName, m_api.error()),
            QStringLiteral("twain"));
    }
    m_state = kStateLoaded;
}

bool SaneTwain::ensureManager() {
    bind();
    joinLister();
    if (m_initialised)
        return true;
    SANE_Int version = 0;
    const SANE_Status st = m_api.init(&version, nullptr);
    if (st != SANE_STATUS_GOOD) {
        m_files.setLastError(QString::fromUtf8(m_api.strstatus(st)));
        return false;
    }
    m_initialised = true;
    m_state = kStateManagerOpen;
    return true;
}

void SaneTwain::joinLister() {
    if (m_lister.joinable())
        m_lister.join();
}

std::vector<SaneTwain::Device> SaneTwain::listDevices() {
    if (!ensureManager())
        return {};
    const SaneApi* api = &m_api;
    std::optional<std::vector<Device>> devices = runPumping<std::vector<Device>>(
        [api] {
            std::vector<Device> out;
            const SANE_Device** list = nullptr;
            if (api->get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
                return out;
            for (; *list; ++list) {
                const SANE_Device* d = *list;
                out.push_back({QString::fromUtf8(d->name),
                               QStringLiteral("%1 %2 (%3)")
                                   .arg(QString::fromUtf8(d->vendor), QString::fromUtf8(d->model),
                                        QString::fromUtf8(d->name))});
            }
            return out;
        },
        m_listLimit, &m_lister);
    if (!devices) {
        qCWarning(lcTwain) << "listing the scanners took longer than" << m_listLimit.count()
                           << "ms";
        m_files.setLastError(QStringLiteral("The scanners did not answer in time"));
        return {};
    }
    return *devices;
}

bool SaneTwain::IsAvailable() {
    try {
        bind();
        return true;
    } catch (const AppError&) {
        return false;
    }
}

QString SaneTwain::LastErrorText() {
    return m_files.lastError();
}

void SaneTwain::SetAppTitle(const QString& title) {
    bind();
    m_title = title;
}

QString SaneTwain::storedSource() const {
    registry::Value v;
    if (registry::queryValue(HKEY_LOCAL_MACHINE, kSettingsKey, QString::fromLatin1(kSourceSetting),
                             255, &v) != registry::Status::Ok)
        return {};
    return v.text;
}

void SaneTwain::storeSource(const QString& name) const {
    const registry::Status st =
        registry::setValue(HKEY_LOCAL_MACHINE, kSettingsKey, QString::fromLatin1(kSourceSetting),
                           registry::Value::ofText(name));
    if (st != registry::Status::Ok)
        MsgBox(QStringLiteral("The chosen scanner could not be stored in the settings."),
               vbExclamation);
}

int SaneTwain::SelectImageSource(QWidget* owner) {
    bind();
    const std::vector<Device> devices = listDevices();
    if (devices.empty()) {
        MsgBox(QStringLiteral("No scanner was found."), vbExclamation);
        return 0;
    }
    QList<SelectSourceDialog::Device> shown;
    for (const Device& d : devices)
        shown.push_back({d.name, d.description});
    SelectSourceDialog dialog(shown, storedSource(), owner);
    if (runDialog(dialog) != QDialog::Accepted || dialog.chosen().isEmpty())
        return 0;
    storeSource(dialog.chosen());
    return 1;
}

int SaneTwain::OpenDefaultSource() {
    bind();
    if (m_state >= kStateSourceOpen)
        return 1;
    if (!ensureManager())
        return 0;
    QString name = storedSource();
    if (name.isEmpty()) {
        const std::vector<Device> devices = listDevices();
        if (devices.empty()) {
            m_files.setLastError(QStringLiteral("No scanner was found"));
            return 0;
        }
        name = devices.front().name;
    }
    SANE_Handle h = nullptr;
    const SANE_Status st = m_api.open(name.toUtf8().constData(), &h);
    if (st != SANE_STATUS_GOOD) {
        m_files.setLastError(QStringLiteral("Cannot open the scanner %1: %2")
                                 .arg(name, QString::fromUtf8(m_api.strstatus(st))));
        return 0;
    }
    m_device = h;
    m_deviceName = name;
    m_state = kStateSourceOpen;
    m_files.setLastError({});
    return 1;
}

void SaneTwain::SetSaveFormat(int format) {
    bind();
    m_files.SetSaveFormat(format);
}

int SaneTwain::GetSaveFormat() {
    bind();
    return m_files.GetSaveFormat();
}

void SaneTwain::SetHideUI(int flag) {
    bind();
    m_hideUI = flag != 0;
}

void SaneTwain::SetMultiTransfer(int flag) {
    bind();
    m_multiTransfer = flag != 0;
}

int SaneTwain::optionIndex(const QString& name) {
    if (!m_device)
        return -1;
    const QByteArray wanted = name.toUtf8();
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* d = m_api.get_option_descriptor(m_device, i);
        if (!d)
            return -1;
        if (d->name && wanted == d->name)
            return i;
    }
}

QVariant SaneTwain::optionValue(int index) {
    const SANE_Option_Descriptor* d = m_api.get_option_descriptor(m_device, index);
    if (!d || d->size <= 0)
        return {};
    std::vector<char> buf(size_t(d->size) + 1, 0);
    if (m_api.control_option(m_device, index, SANE_ACTION_GET_VALUE, buf.data(), nullptr) !=
        SANE_STATUS_GOOD)
        return {};
    if (d->type == SANE_TYPE_STRING)
        return QString::fromUtf8(buf.data());
    SANE_Word w = 0;
    std::memcpy(&w, buf.data(), sizeof w);
    return wordValue(d, w);
}

bool SaneTwain::setOption(const QString& name, const QVariant& value) {
    const int index = optionIndex(name);
    if (index < 0)
        return false;
    const SANE_Option_Descriptor* d = m_api.get_option_descriptor(m_device, index);
    if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
        return false;
    SANE_Status st = SANE_STATUS_INVAL;
    if (d->type == SANE_TYPE_STRING) {
        std::vector<char> buf(size_t(std::max<SANE_Int>(d->size, 1)), 0);
        const QByteArray text = value.toString().toUtf8();
        std::memcpy(buf.data(), text.constData(), std::min(buf.size() - 1, size_t(text.size())));
        st = m_api.control_option(m_device, index, SANE_ACTION_SET_VALUE, buf.data(), nullptr);
    } else if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED ||
               d->type == SANE_TYPE_BOOL) {
        SANE_Word w = d->type == SANE_TYPE_FIXED ? SANE_FIX(value.toDouble())
                                                 : SANE_Word(std::lround(value.toDouble()));
        st = m_api.control_option(m_device, index, SANE_ACTION_SET_VALUE, &w, nullptr);
    }
    if (st != SANE_STATUS_GOOD)
        qCInfo(lcTwain) << "option" << name << "refused:" << m_api.strstatus(st);
    return st == SANE_STATUS_GOOD;
}

std::vector<ScanOption> SaneTwain::sourceOptions() {
    std::vector<ScanOption> out;
    for (const char* name : kDialogOptions) {
        const int index = optionIndex(QString::fromLatin1(name));
        if (index < 0)
            continue;
        const SANE_Option_Descriptor* d = m_api.get_option_descriptor(m_device, index);
        if (!SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
            continue;
        ScanOption o;
        o.name = QString::fromLatin1(name);
        o.title = QString::fromUtf8(d->title ? d->title : name);
        o.unit = unitText(d->unit);
        o.value = optionValue(index);
        if (d->type == SANE_TYPE_STRING) {
            // Free text has no place among the choices.
            if (d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
                continue;
            o.kind = ScanOption::Kind::Choice;
            for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
                o.choices << QString::fromUtf8(*s);
        } else if (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) {
            o.kind =
                d->type == SANE_TYPE_INT ? ScanOption::Kind::Integer : ScanOption::Kind::Decimal;
            if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
                o.minimum = wordValue(d, d->constraint.range->min);
                o.maximum = wordValue(d, d->constraint.range->max);
                o.step = wordValue(d, d->constraint.range->quant);
            } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
                const SANE_Word* list = d->constraint.word_list;
                for (SANE_Word i = 1; i <= list[0]; ++i)
                    o.choices << QString::number(wordValue(d, list[i]));
            } else {
                o.minimum = -1e6;
                o.maximum = 1e6;
            }
        } else {
            continue;
        }
        out.push_back(std::move(o));
    }
    return out;
}

bool SaneTwain::applyFeeder() {
    const int index = optionIndex(QString::fromLatin1(SANE_NAME_SCAN_SOURCE));
    if (index < 0)
        return !m_feeder;
    const SANE_Option_Descriptor* d = m_api.get_option_descriptor(m_device, index);
    if (d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return !m_feeder;
    static const QRegularExpression feeder(QStringLiteral("feeder|adf"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression flatbed(QStringLiteral("flatbed"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString chosen;
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) {
        const QString entry = QString::fromUtf8(*s);
        if ((m_feeder ? feeder : flatbed).match(entry).hasMatch()) {
            chosen = entry;
            break;
        }
    }
    if (chosen.isEmpty())
        return !m_feeder;
    return setOption(QString::fromLatin1(SANE_NAME_SCAN_SOURCE), chosen);
}

int SaneTwain::SelectFeeder(int flag) {
    bind();
    m_feeder = flag != 0;
    if (!m_device)
        return m_feeder ? 0 : 1;
    return applyFeeder() ? 1 : 0;
}

int SaneTwain::EnableSource(QWidget*) {
    bind();
    if (m_state < kStateSourceOpen)
        return 0;
    if (m_state < kStateEnabled) {
        m_state = kStateEnabled;
        m_uiShown = false;
    }
    return 1;
}

void SaneTwain::SetMultipageFormat(int kind) {
    bind();
    m_files.SetMultipageFormat(kind);
}

PageHandle SaneTwain::fail(const QString& text) {
    m_files.setLastError(text);
    // With the log switched on a failure is written whatever the logging rules say.
    if (m_logFailures)
        qCWarning(lcTwain) << "no page:" << text;
    else
        qCInfo(lcTwain) << "no page:" << text;
    return nullptr;
}

void SaneTwain::endTransfer() {
    if (m_device && m_scanning)
        m_api.cancel(m_device);
    m_scanning = false;
    if (m_state > kStateSourceOpen)
        m_state = kStateSourceOpen;
    m_uiShown = false;
}

bool SaneTwain::runSourceDialog(QWidget* owner) {
    SourceDialog dialog(m_deviceName, sourceOptions(), owner);
    if (!m_title.isEmpty())
        dialog.setWindowTitle(m_title + QStringLiteral(" - ") + m_deviceName);
    if (runDialog(dialog) != QDialog::Accepted)
        return false;
    for (const ScanOption& o : dialog.chosen())
        setOption(o.name, o.value);
    return true;
}

PageHandle SaneTwain::acquireEnabled(QWidget* owner) {
    if (!m_hideUI && !m_uiShown) {
        m_uiShown = true;
        if (!runSourceDialog(owner)) {
            endTransfer();
            return fail(QStringLiteral("Scanning was cancelled"));
        }
    }
    if (!applyFeeder() && m_feeder) {
        endTransfer();
        return fail(QStringLiteral("The scanner has no document feeder"));
    }
    m_state = kStateTransferring;
    m_busy = true;
    const SaneApi* api = &m_api;
    SANE_Handle h = m_device;
    std::optional<ScanOutcome> outcome;
    {
        const KeptTerminationSignals keep;
        outcome = runPumping<ScanOutcome>([api, h] { return readPage(*api, h); }, 0ms, nullptr);
    }
    m_busy = false;
    m_scanning = true;
    if (const int close = std::exchange(m_closeAfterRead, 0)) {
        // The source was closed while the page was read: the page is dropped.
        if (close >= 3)
            CloseSourceManager(owner);
        else if (close == 2)
            CloseSource();
        else
            DisableSource();
        return fail(QStringLiteral("Scanning was cancelled"));
    }
    if (!outcome || outcome->status != SANE_STATUS_GOOD) {
        const SANE_Status st = outcome ? outcome->status : SANE_STATUS_IO_ERROR;
        endTransfer();
        return fail(st == SANE_STATUS_NO_DOCS ? QStringLiteral("No more documents in the feeder")
                                              : QString::fromUtf8(m_api.strstatus(st)));
    }
    const QVariant dpi = optionValue(optionIndex(QString::fromLatin1(SANE_NAME_SCAN_RESOLUTION)));
    auto page = std::make_unique<Page>(std::move(outcome->image),
                                       dpi.isValid() ? int(std::lround(dpi.toDouble())) : 72);
    m_files.setLastError({});
    if (m_multiTransfer)
        m_state = kStateTransferReady;
    else
        endTransfer();
    return page;
}

PageHandle SaneTwain::Acquire(QWidget* owner) {
    bind();
    if (m_busy)
        return fail(QStringLiteral("The scanner is busy with another page"));
    bool openedHere = false;
    if (m_state < kStateSourceOpen) {
        if (OpenDefaultSource() != 1)
            return nullptr;
        openedHere = true;
    }
    if (m_state < kStateEnabled)
        EnableSource(owner);
    PageHandle page = acquireEnabled(owner);
    // A single page on a source nobody opened leaves it closed again.
    if (openedHere && m_state <= kStateSourceOpen)
        CloseSource();
    return page;
}

int SaneTwain::AcquireToFilename(QWidget* owner, const QString& path) {
    bind();
    PageHandle page = Acquire(owner);
    if (!page)
        return kNoImage;
    return m_files.WriteFile(page.get(), path);
}

int SaneTwain::BeginMultipageFile(const QString& path) {
    bind();
    return m_files.BeginMultipageFile(path);
}

int SaneTwain::DibWritePage(const Page* page) {
    bind();
    return m_files.DibWritePage(page);
}

int SaneTwain::EndMultipageFile() {
    bind();
    return m_files.EndMultipageFile();
}

int SaneTwain::State() {
    bind();
    return m_state;
}

bool SaneTwain::deferClose(int level) {
    if (!m_busy)
        return false;
    m_closeAfterRead = std::max(m_closeAfterRead, level);
    return true;
}

int SaneTwain::DisableSource() {
    bind();
    if (deferClose(1))
        return 1;
    if (m_state > kStateSourceOpen || m_scanning)
        endTransfer();
    return 1;
}

int SaneTwain::CloseSource() {
    bind();
    if (deferClose(2))
        return 1;
    DisableSource();
    if (m_device) {
        m_api.close(m_device);
        m_device = nullptr;
        m_deviceName.clear();
    }
    if (m_state > kStateManagerOpen)
        m_state = kStateManagerOpen;
    return 1;
}

int SaneTwain::CloseSourceManager(QWidget*) {
    bind();
    if (deferClose(3))
        return 1;
    CloseSource();
    joinLister();
    if (m_initialised) {
        m_api.exit();
        m_initialised = false;
    }
    m_state = kStateLoaded;
    return 1;
}

QPixmap SaneTwain::ToPicture(const Page* page) {
    bind();
    return m_files.ToPicture(page);
}

PageHandle SaneTwain::LoadNativeFromFilename(const QString& path) {
    bind();
    return m_files.Load(path, 0);
}

int SaneTwain::WriteToJpeg(const Page* page, const QString& path) {
    bind();
    return m_files.WriteToJpeg(page, path);
}

void SaneTwain::FreeNative(PageHandle& page) {
    bind();
    page.reset();
}

void SaneTwain::LogFile(int flag) {
    bind();
    m_logFailures = flag != 0;
}

void SaneTwain::SetFileAppendFlag(int flag) {
    bind();
    if (flag)
        qCInfo(lcTwain) << "appending to existing files is not offered; a new file is written";
}

void SaneTwain::SetJpegQuality(int quality) {
    bind();
    m_files.SetJpegQuality(quality);
}

void SaneTwain::SetAutoScan(int flag) {
    bind();
    m_autoScan = flag != 0;
}

int SaneTwain::AcquireMultipageFile(QWidget* owner, const QString& path) {
    bind();
    const bool wasMulti = m_multiTransfer;
    m_multiTransfer = true;
    m_files.SetMultipageFormat(m_files.GetSaveFormat() == kFormatPdf ? kMultipagePdf
                                                                     : kMultipageTiff);
    int r = m_files.BeginMultipageFile(path);
    if (r == kOk) {
        // Pages until the source has no more (or a single page without auto scan).
        while (PageHandle page = Acquire(owner)) {
            r = m_files.DibWritePage(page.get());
            if (r != kOk || !m_autoScan || m_state <= kStateSourceOpen)
                break;
        }
        const int end = m_files.EndMultipageFile();
        if (r == kOk)
            r = end;
    }
    m_multiTransfer = wasMulti;
    DisableSource();
    return r;
}

void SaneTwain::ReportLastError(const QString& text) {
    bind();
    const QString why = m_files.lastError();
    MsgBox(why.isEmpty() ? text : text + QLatin1Char('\n') + why, vbExclamation);
}

PageHandle SaneTwain::LoadPage(const QString& path, int index) {
    bind();
    return m_files.Load(path, std::max(0, index - 1));
}

} // namespace twain
