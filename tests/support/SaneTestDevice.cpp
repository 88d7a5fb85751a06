/*
 * Builds a temporary SANE configuration and keeps SANE_CONFIG_DIR pointing at it until
 * destruction, when the earlier value returns. The constructor writes dll.conf and test.conf
 * before it sets the variable. Each configure call starts again from the installed test.conf, or
 * from kDefaults if that cannot be opened, so settings of an earlier call are lost unless passed
 * again.
 */
#include "SaneTestDevice.h"

#include <QFile>
#include <QStringList>

namespace {

// The backend's own settings, used when its file is not installed.
const char* const kDefaults = R"(number_of_devices 2
mode Gray
depth 8
hand-scanner false
three-pass false
three-pass-order RGB
resolution_min 1.0
resolution_max 1200.0
resolution_quant 1.0
resolution 50.0
test-picture "Solid black"
invert-endianess false
read-limit false
read-limit-size 1
read-delay false
read-delay-duration 1000
read-status-code "Default"
fuzzy-parameters false
ppl-loss 0
non-blocking false
select-fd false
enable-test-options false
geometry_min 0.0
geometry_max 200.0
geometry_quant 1.0
tl_x 0.0
tl_y 0.0
br_x 80.0
br_y 100.0
)";

QString backendConf() {
    QFile f(QStringLiteral("/etc/sane.d/test.conf"));
    if (f.open(QIODevice::ReadOnly))
        return QString::fromUtf8(f.readAll());
    return QString::fromLatin1(kDefaults);
}

} // namespace

// With the 80 x 100 mm area of kDefaults, 8-bit gray gives about 3780 x 4724 = 17.9 million bytes,
// or some 272 pieces, whose pauses add up to about 54 s.
std::map<QString, QString> SaneTestDevice::stalledPage() {
    // 17 MB at 1200 dpi, handed over 64 kB at a time with a pause of 0.2 s.
    return {{QStringLiteral("resolution"), QStringLiteral("1200")},
            {QStringLiteral("read-delay"), QStringLiteral("true")},
            {QStringLiteral("read-delay-duration"), QStringLiteral("200000")}};
}

SaneTestDevice::SaneTestDevice(const std::map<QString, QString>& settings) {
    // The optional tells a variable that was set but empty from one that was not set, which the
    // destructor has to remove.
    if (qEnvironmentVariableIsSet("SANE_CONFIG_DIR"))
        m_previous = qgetenv("SANE_CONFIG_DIR");
    QFile dll(m_dir.filePath(QStringLiteral("dll.conf")));
    dll.open(QIODevice::WriteOnly);
    dll.write("test\n");
    dll.close();
    configure(settings);
    qputenv("SANE_CONFIG_DIR", m_dir.path().toUtf8());
}

SaneTestDevice::~SaneTestDevice() {
    if (m_previous)
        qputenv("SANE_CONFIG_DIR", *m_previous);
    else
        qunsetenv("SANE_CONFIG_DIR");
}

void SaneTestDevice::addNetworkHost(const QString& address) {
    QFile dll(m_dir.filePath(QStringLiteral("dll.conf")));
    dll.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The file is replaced whole, so test is named again; net.conf is replaced too, so only the
    // last address given counts.
    dll.write("test\nnet\n");
    QFile net(m_dir.filePath(QStringLiteral("net.conf")));
    net.open(QIODevice::WriteOnly | QIODevice::Truncate);
    net.write("connect_timeout = 5\n" + address.toUtf8() + '\n');
}

void SaneTestDevice::configure(const std::map<QString, QString>& settings) {
    QStringList lines = backendConf().split(QLatin1Char('\n'));
    std::map<QString, QString> pending = settings;
    for (QString& line : lines) {
        // The key is the whole text before the first space, so resolution does not match the line
        // "resolution_min 1.0".
        const QString key = line.section(QLatin1Char(' '), 0, 0);
        if (line.startsWith(QLatin1Char('#')) || key.isEmpty())
            continue;
        if (auto it = pending.find(key); it != pending.end()) {
            line = key + QLatin1Char(' ') + it->second;
            pending.erase(it);
        }
    }
    // Keys found above were erased from pending, so only settings without a line of their own are
    // appended.
    for (const auto& [key, value] : pending)
        lines << key + QLatin1Char(' ') + value;
    QFile conf(m_dir.filePath(QStringLiteral("test.conf")));
    conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
    conf.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
}
