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

// The characters the code page holds are exactly those its 256 bytes decode to.
bool encodable(QStringView character)
{
    // The decoder's result refers to its input: it becomes a QString while all still lives.
    static const QString held = []() -> QString {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        return decoder().decode(all);
    }();
    return character.size() == 1 && held.contains(character.at(0));
}

}  // namespace

namespace CodePage {

QString decode(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    return decoder().decode(bytes);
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
        // The converter's error flag outlives resetState(), so it is never consulted here.
        return encoder().encode(text);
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

}  // namespace CodePage
