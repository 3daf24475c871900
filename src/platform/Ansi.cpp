#include "platform/Ansi.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace win {

namespace {

// The GBK converters are kept, one of each kind per thread: opening one loads the code
// page's tables, which costs far more than converting a line. Before each text a kept
// converter is put back to its start state and its error count cleared (the reset of
// a converter keeps that count), so a text converts as with a fresh converter.
class GbkDecoder : public QStringDecoder {
public:
    explicit GbkDecoder(Flags flags) : QStringDecoder("GBK", flags) { }
    QString decodeWhole(const QByteArray& bytes, bool& error)
    {
        resetState();
        state.invalidChars = 0;
        QString text = decode(bytes);
        error = hasError();
        return text;
    }
    // The same, written at out (room for requiredSpace(bytes.size()) characters);
    // returns the end of what was written.
    QChar* decodeWholeInto(QChar* out, QByteArrayView bytes, bool& error)
    {
        resetState();
        state.invalidChars = 0;
        QChar* end = appendToBuffer(out, bytes);
        error = hasError();
        return end;
    }
};

GbkDecoder& statelessDecoder()
{
    thread_local GbkDecoder decoder(QStringConverter::Flag::Stateless);
    return decoder;
}

GbkDecoder& statefulDecoder()
{
    thread_local GbkDecoder decoder(QStringConverter::Flag::Default);
    return decoder;
}

} // namespace

QByteArray toAnsi(const QString& text)
{
    thread_local QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return text.toLocal8Bit();
    encoder.resetState();
    return encoder.encode(text);
}

QString fromAnsi(const QByteArray& bytes, bool* ok)
{
    // Stateless: the bytes are one complete text, so a lead byte cut off at the
    // end is an error too.
    GbkDecoder& decoder = statelessDecoder();
    if (!decoder.isValid()) {
        if (ok)
            *ok = false;
        return QString::fromLocal8Bit(bytes);
    }
    bool error = false;
    QString text = decoder.decodeWhole(bytes, error);
    if (error) {
        // A lead byte cut off at the end is dropped silently by the converter;
        // it stands for one replacement character too.
        bool headError = false;
        const QString head = statefulDecoder().decodeWhole(bytes, headError);
        if (!headError)
            text = head + QChar(QChar::ReplacementCharacter);
    }
    if (ok)
        *ok = !error;
    return text;
}

void AppendFromAnsi(QString& out, QByteArrayView bytes)
{
    GbkDecoder& decoder = statelessDecoder();
    if (decoder.isValid()) {
        const qsizetype at = out.size();
        out.resize(at + decoder.requiredSpace(bytes.size()));
        bool error = false;
        const QChar* end = decoder.decodeWholeInto(out.data() + at, bytes, error);
        if (!error) {
            out.truncate(end - out.constData());
            return;
        }
        // Invalid bytes read by fromAnsi's rules (a lead byte cut off at the end among
        // them).
        out.truncate(at);
    }
    out += fromAnsi(bytes.toByteArray());
}

} // namespace win
