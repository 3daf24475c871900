#pragma once
// What every fuzz target shares: a private prefix and program folder below one
// temporary folder (so that the readers that take a Windows path find their files),
// the input as bytes, and a check that stops the run with a message.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace pravik::fuzz {

// The temporary root of this fuzz process (host path), made on first use with the
// prefix and the program folder the platform layer reads from the environment.
inline const QString& Root()
{
    static const QString root = [] {
        // In memory where there is such a folder: the INI and registry writes sync
        // their files, which would otherwise set the pace.
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                                       : QDir::tempPath();
        static QTemporaryDir dir(base + QStringLiteral("/pravik-fuzz-XXXXXX"));
        const QString r = dir.path();
        QDir().mkpath(r + QStringLiteral("/prefix"));
        QDir().mkpath(r + QStringLiteral("/program"));
        QDir().mkpath(r + QStringLiteral("/runtime"));
        qputenv("PRAVIK_PREFIX", QFile::encodeName(r + QStringLiteral("/prefix")));
        qputenv("PRAVIK_PROGRAM_DIR", QFile::encodeName(r + QStringLiteral("/program")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(r + QStringLiteral("/runtime")));
        return r;
    }();
    return root;
}

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Writes the bytes to a host file (folders made first); aborts when it cannot, since
// the target would then test nothing.
inline void WriteHost(const QString& hostPath, const QByteArray& bytes)
{
    QDir().mkpath(hostPath.section(QLatin1Char('/'), 0, -2));
    QFile f(hostPath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(hostPath));
        std::abort();
    }
}

// A property of the reader that does not hold: reported like a crash.
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                   \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

} // namespace pravik::fuzz
