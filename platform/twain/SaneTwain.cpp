#include "SaneTwain.h"

#include "ImageFiles.h"
#include "SelectSourceDialog.h"
#include "SourceDialog.h"
#include "TwainCodes.h"
#include "TwainLog.h"

#include "platform/core/AppError.h"
#include "platform/core/SwallowedError.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTimer>

#include <sane/saneopts.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace twain {

namespace {

using namespace std::chrono_literals;

const QString kSettingsKey = QStringLiteral("SOFTWARE\\Tallybook");
const char* const kBusyText = "The scanner is busy with another scan; try again when it has ended.";
const char* const kNoAnswerText = "The scanners did not answer in time";
const char* const kStillListingText =
    "The scanner is busy: the scanners are still being listed; try again in a moment.";
const char* const kCancelledText = "Scanning was cancelled";
// The settings the source dialog offers, in the order they are applied: the
// source and mode first, since they decide which of the others apply.
const char* const kDialogOptions[] = {
    SANE_NAME_SCAN_SOURCE, SANE_NAME_SCAN_MODE, SANE_NAME_BIT_DEPTH, SANE_NAME_SCAN_RESOLUTION,
    SANE_NAME_SCAN_TL_X,   SANE_NAME_SCAN_TL_Y, SANE_NAME_SCAN_BR_X, SANE_NAME_SCAN_BR_Y};
constexpr int kReadChunk = 64 * 1024;

} // namespace

// A job on a worker thread while the caller's thread keeps handling its
// events: SANE calls that may take long never freeze the windows.
template <typename T> class SaneTwain::PumpedJob {
public:
    explicit PumpedJob(std::function<T()> job) {
        std::promise<T> promise;
        m_result = promise.get_future();
        m_thread = std::thread(
            [job = std::move(job), p = std::move(promise)]() mutable { p.set_value(job()); });
    }
    ~PumpedJob() {
        if (m_thread.joinable())
            m_thread.join();
    }
    PumpedJob(const PumpedJob&) = delete;
    PumpedJob& operator=(const PumpedJob&) = delete;

    // True once the job is done; false when the limit (0: none) passed first.
    bool wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (m_result.wait_for(5ms) != std::future_status::ready) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (limit.count() > 0 && std::chrono::steady_clock::now() > deadline)
                return false;
        }
        return true;
    }
    bool done() const { return m_result.wait_for(0ms) == std::future_status::ready; }
    T take() {
        m_thread.join();
        return m_result.get();
    }
    // The program is ending with the job still inside SANE: it is left to
    // end with the process.
    void abandon() { m_thread.detach(); }

private:
    std::future<T> m_result;
    std::thread m_thread;
};

namespace {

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

} // namespace

// A cancel from the caller's thread for the page being read. SANE takes a
// cancel while another thread reads, but one that comes while the scan is
// being started is lost and leaves the scanner's reader running: such a
// cancel waits until the start is over.
class SaneTwain::ReadCancel {
public:
    // On the reading thread once the scan has started: false when a cancel
    // came first (it is sent now).
    bool started(const SaneApi& api, SANE_Handle h) {
        const std::lock_guard lock(m_mutex);
        m_started = true;
        if (m_wanted)
            api.cancel(h);
        return !m_wanted;
    }
    // On the caller's thread.
    void cancel(const SaneApi& api, SANE_Handle h) {
        const std::lock_guard lock(m_mutex);
        if (m_wanted)
            return;
        m_wanted = true;
        if (m_started)
            api.cancel(h);
    }

private:
    std::mutex m_mutex;
    bool m_started = false;
    bool m_wanted = false;
};

namespace {

// One page from the device: start, read to the end of the frame. `started`
// says whether the read may go on once the scan has started.
ScanOutcome readPage(const SaneApi& api, SANE_Handle h, const std::function<bool()>& started) {
    ScanOutcome r;
    r.status = api.start(h);
    if (!started()) {
        r.status = SANE_STATUS_CANCELLED;
        return r;
    }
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
    if (m_lateLister && !m_lateLister->done()) {
        // The listing is still inside SANE: SANE stays as it is, loaded.
        m_lateLister->abandon();
        m_lateLister.reset();
        m_api.leaveLoaded();
        return;
    }
    m_lateLister.reset();
    if (m_api.loaded()) {
        if (m_device) {
            m_api.cancel(m_device);
            m_api.close(m_device);
        }
        if (m_initialised)
            m_api.finish();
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

bool SaneTwain::workerInSane() const {
    return m_reading || m_listing || (m_lateLister && !m_lateLister->done());
}

bool SaneTwain::refuseWhileBusy() {
    if (lateListingRunning() || m_listing) {
        m_files.setLastError(QString::fromLatin1(kStillListingText));
        return true;
    }
    if (!m_busy && !m_reading && !m_listing)
        return false;
    m_files.setLastError(QString::fromLatin1(kBusyText));
    return true;
}

bool SaneTwain::ensureManager() {
    bind();
    if (lateListingRunning()) {
        m_files.setLastError(QString::fromLatin1(kStillListingText));
        return false;
    }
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

bool SaneTwain::lateListingRunning() {
    if (!m_lateLister)
        return false;
    if (!m_lateLister->done())
        return true;
    // Back at last: what was asked of SANE meanwhile is done now.
    m_lateLister.reset();
    m_lateWatch->stop();
    closeAskedWhileListing();
    return false;
}

bool SaneTwain::listDevices(std::vector<Device>* devices) {
    devices->clear();
    // Called from an event that a read or a listing lets run: SANE is not
    // called from a second thread.
    if (refuseWhileBusy() || !ensureManager())
        return false;
    const SaneApi* api = &m_api;
    auto job = std::make_unique<PumpedJob<std::vector<Device>>>([api] {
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
    });
    m_listing = true;
    const bool answered = job->wait(m_listLimit);
    m_listing = false;
    m_listingLate = !answered;
    if (!answered) {
        qCWarning(lcTwain) << "listing the scanners took longer than" << m_listLimit.count()
                           << "ms";
        m_lateLister = std::move(job);
        // Nothing calls SANE until the listing is back (SANE takes one caller
        // at a time); a close asked for meanwhile is done when it comes.
        if (!m_lateWatch) {
            m_lateWatch = std::make_unique<QTimer>();
            QObject::connect(m_lateWatch.get(), &QTimer::timeout, [this] { lateListingRunning(); });
        }
        m_lateWatch->start(50);
        m_files.setLastError(QString::fromLatin1(kNoAnswerText));
        closeAskedWhileListing();
        return false;
    }
    *devices = job->take();
    // A close asked for meanwhile is done now; the list still holds.
    closeAskedWhileListing();
    return true;
}

bool SaneTwain::IsAvailable() {
    try {
        bind();
        return true;
    } catch (const AppError&) {
        noteSwallowed(lcTwain);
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
    std::vector<Device> devices;
    if (!listDevices(&devices)) {
        MsgBox(m_files.lastError(), vbExclamation);
        return 0;
    }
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
    if (refuseWhileBusy() || !ensureManager())
        return 0;
    QString name = storedSource();
    if (name.isEmpty()) {
        std::vector<Device> devices;
        if (!listDevices(&devices))
            return 0;
        if (devices.empty()) {
            m_files.setLastError(QStringLiteral("No scanner was found"));
            return 0;
        }
        name = devices.front().name;
        // SANE may have been closed while it listed.
        if (!ensureManager())
            return 0;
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

bool SaneTwain::selectFeederSource() {
    const int index = optionIndex(QString::fromLatin1(SANE_NAME_SCAN_SOURCE));
    if (index < 0)
        return false;
    const SANE_Option_Descriptor* d = m_api.get_option_descriptor(m_device, index);
    if (d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return false;
    static const QRegularExpression feeder(QStringLiteral("feeder|adf"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString chosen;
    for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) {
        const QString entry = QString::fromUtf8(*s);
        if (feeder.match(entry).hasMatch()) {
            chosen = entry;
            break;
        }
    }
    if (chosen.isEmpty())
        return false;
    const QString now = optionValue(index).toString();
    if (now == chosen)
        return true;
    if (!setOption(QString::fromLatin1(SANE_NAME_SCAN_SOURCE), chosen))
        return false;
    if (m_sourceBeforeFeeder.isEmpty())
        m_sourceBeforeFeeder = now;
    return true;
}

void SaneTwain::restoreSource() {
    // Only what the feeder run changed goes back: a source the user chose
    // in the scanner's dialog stays.
    const QString before = std::exchange(m_sourceBeforeFeeder, QString());
    if (!before.isEmpty() && m_device)
        setOption(QString::fromLatin1(SANE_NAME_SCAN_SOURCE), before);
}

int SaneTwain::SelectFeeder(int flag) {
    bind();
    m_feeder = flag != 0;
    // Without an open source (or while it reads) the choice is made at the
    // next page.
    if (!m_device || m_busy || workerInSane())
        return m_feeder ? 0 : 1;
    if (!m_feeder) {
        restoreSource();
        return 1;
    }
    return selectFeederSource() ? 1 : 0;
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
    // Events run during the dialog and the read; what they ask of the
    // source waits until the page is done.
    m_busy = true;
    if (!m_hideUI && !m_uiShown) {
        m_uiShown = true;
        const bool accepted = runSourceDialog(owner);
        if (closeAsked(owner))
            return fail(QString::fromLatin1(kCancelledText));
        if (!accepted) {
            m_busy = false;
            endTransfer();
            return fail(QString::fromLatin1(kCancelledText));
        }
    }
    // The program asks for the feeder only in a feeder run; otherwise the
    // source stays the one the user chose in the dialog.
    if (m_feeder && !selectFeederSource()) {
        m_busy = false;
        endTransfer();
        return fail(QStringLiteral("The scanner has no document feeder"));
    }
    m_state = kStateTransferring;
    const SaneApi* api = &m_api;
    SANE_Handle h = m_device;
    ScanOutcome outcome;
    {
        const KeptTerminationSignals keep;
        m_reading = std::make_shared<ReadCancel>();
        PumpedJob<ScanOutcome> read([api, h, cancel = m_reading] {
            return readPage(*api, h, [&] { return cancel->started(*api, h); });
        });
        read.wait(0ms);
        outcome = read.take();
        m_reading.reset();
    }
    m_scanning = true;
    // A close during the read sent a cancel: what came is not the page.
    if (closeAsked(owner))
        return fail(QString::fromLatin1(kCancelledText));
    m_busy = false;
    if (outcome.status != SANE_STATUS_GOOD) {
        endTransfer();
        return fail(outcome.status == SANE_STATUS_NO_DOCS
                        ? QStringLiteral("No more documents in the feeder")
                        : QString::fromUtf8(m_api.strstatus(outcome.status)));
    }
    const QVariant dpi = optionValue(optionIndex(QString::fromLatin1(SANE_NAME_SCAN_RESOLUTION)));
    auto page = std::make_unique<Page>(std::move(outcome.image),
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
    if (refuseWhileBusy())
        return fail(m_files.lastError());
    // Opening the source lets events run too: a close from one of them
    // stops this acquisition before a page is read.
    m_acquiring = true;
    bool openedHere = false;
    if (m_state < kStateSourceOpen) {
        const bool opened = OpenDefaultSource() == 1;
        if (closeAsked(owner) || !opened)
            return opened ? fail(QString::fromLatin1(kCancelledText)) : nullptr;
        openedHere = true;
    }
    if (m_state < kStateEnabled)
        EnableSource(owner);
    PageHandle page = acquireEnabled(owner);
    m_acquiring = false;
    // A single page on a source nobody opened leaves it closed again.
    if (openedHere && m_state <= kStateSourceOpen)
        CloseSource();
    return page;
}

int SaneTwain::AcquireToFilename(QWidget* owner, const QString& path) {
    bind();
    m_unwritten.reset();
    if (refuseWhileBusy()) {
        fail(m_files.lastError());
        return kBusy;
    }
    m_listingLate = false;
    PageHandle page = Acquire(owner);
    // A first scan lists the scanners itself: one that outran its time is
    // refused as a scan beside the listing is, and says why; a cancel or a
    // failed source says nothing.
    if (!page)
        return m_listingLate ? kBusy : kNoImage;
    const int written = m_files.WriteFile(page.get(), path);
    // What was scanned is not lost with the file: the caller may put it
    // elsewhere.
    if (written == kWriteFailed)
        m_unwritten = std::move(page);
    return written;
}

PageHandle SaneTwain::TakeUnwrittenPage() {
    bind();
    return std::move(m_unwritten);
}

int SaneTwain::WriteToFilename(const Page* page, const QString& path) {
    bind();
    return m_files.WriteFile(page, path);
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
    if (!m_acquiring && !m_busy && !m_reading && !m_listing && !lateListingRunning())
        return false;
    m_closeAfterRead = std::max(m_closeAfterRead, level);
    // SANE lets sane_cancel run while another thread is in sane_read: it is
    // how a scanner that stalls is stopped.
    if (m_reading && m_device) {
        qCInfo(lcTwain) << "cancelling the page being read";
        m_reading->cancel(m_api, m_device);
    }
    return true;
}

bool SaneTwain::closeAsked(QWidget* owner) {
    const int close = std::exchange(m_closeAfterRead, 0);
    m_acquiring = false;
    if (!close)
        return false;
    m_busy = false;
    if (close >= 3)
        CloseSourceManager(owner);
    else if (close == 2)
        CloseSource();
    else
        DisableSource();
    return true;
}

void SaneTwain::closeAskedWhileListing() {
    // An acquisition that listed the scanners does the close itself.
    if (!m_acquiring)
        closeAsked(nullptr);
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
        m_sourceBeforeFeeder.clear();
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
    if (m_initialised) {
        m_api.finish();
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
