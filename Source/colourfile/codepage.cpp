#include "codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

namespace {

constexpr const char *codePageName = "windows-1252";

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// Single-byte code page: the converters keep no state between calls, so one of each serves all.
QStringDecoder &decoder()
{
    static QStringDecoder instance(codePageName, QStringConverter::Flag::Stateless);
    return instance;
}

QStringEncoder &encoder()
{
    static QStringEncoder instance(codePageName, QStringConverter::Flag::Stateless);
    return instance;
}

// One character of text at i: a surrogate pair counts as one.
QStringView characterAt(QStringView text, qsizetype i)
{
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return text.sliced(i, pair ? 2 : 1);
}

bool encodable(QStringView character)
{
    QStringEncoder &e = encoder();
    e.resetState();
    (void)e.encode(character);
    const bool ok = !e.hasError();
    e.resetState();
    return ok;
}

}  // namespace

namespace CodePage {

QString decode(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder &d = decoder();
    QString text = d.decode(bytes);
    d.resetState();
    return text;
}

QString unencodableCharacters(QStringView text)
{
    QString found;
    for (qsizetype i = 0; i < text.size();) {
        const QStringView character = characterAt(text, i);
        i += character.size();
        if (character.at(0).unicode() >= 0x80 && !found.contains(character) && !encodable(character))
            found += character;
    }
    return found;
}

QByteArray encode(QStringView text)
{
    const QString unencodable = unencodableCharacters(text);
    if (unencodable.isEmpty()) {
        QStringEncoder &e = encoder();
        QByteArray bytes = e.encode(text);
        e.resetState();
        return bytes;
    }
    QString replaced;
    replaced.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const QStringView character = characterAt(text, i);
        i += character.size();
        if (unencodable.contains(character))
            replaced += u'?';
        else
            replaced += character;
    }
    return encode(replaced);
}

void appendEncoded(QByteArray &out, QStringView text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        out += encode(text);
        return;
    }
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *data = out.data() + start;
    for (QChar c : text)
        *data++ = char(c.unicode());
}

}  // namespace CodePage
