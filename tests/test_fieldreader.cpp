#include "fieldcomparison.h"
#include "fieldreader.h"

#include <QTest>

#include <vector>

// Field splitting: the comma and the line end delimit fields, blanks around
// unquoted fields go, quotes protect commas but never run past the line end.
class TestFieldReader : public QObject
{
    Q_OBJECT

    static QList<QByteArray> fields(const QByteArray &bytes)
    {
        QList<QByteArray> out;
        FieldReader reader(bytes);
        while (!reader.atEnd())
            out.append(reader.next().toByteArray());
        return out;
    }

private slots:
    void splits_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("expected");
        using L = QList<QByteArray>;
        QTest::newRow("nothing") << QByteArray() << L{};
        QTest::newRow("written entry") << QByteArray("Texte=255, 128, 0, 255\r\n") << L{"Texte=255", "128", "0", "255"};
        QTest::newRow("last field without line end") << QByteArray("a,b") << L{"a", "b"};
        QTest::newRow("empty line is one empty field") << QByteArray("a\r\n\r\nb\r\n") << L{"a", "", "b"};
        QTest::newRow("trailing comma gives an empty field") << QByteArray("a,\r\nb") << L{"a", "", "b"};
        QTest::newRow("lone LF ends a line") << QByteArray("a\nb\n\nc") << L{"a", "b", "", "c"};
        QTest::newRow("lone CR ends a line") << QByteArray("a\rb\r\rc") << L{"a", "b", "", "c"};
        QTest::newRow("blanks around unquoted dropped") << QByteArray(" \t a b \t ,\tc  \r\n") << L{"a b", "c"};
        QTest::newRow("quoted keeps commas and blanks") << QByteArray("\" a, b \",c") << L{" a, b ", "c"};
        QTest::newRow("after closing quote skipped") << QByteArray("\"ab\"cd,e") << L{"ab", "e"};
        QTest::newRow("unclosed quote ends at line end") << QByteArray("\"ab,cd\r\nef,gh") << L{"ab,cd", "ef", "gh"};
        QTest::newRow("quote inside unquoted kept") << QByteArray("a\"b,c") << L{"a\"b", "c"};
        QTest::newRow("comment line runs to its end") << QByteArray("# a, \"b\" \r\nc") << L{"# a, \"b\" ", "c"};
        QTest::newRow("comment line keeps its leading blanks") << QByteArray(" \t# a,b\r\n") << L{" \t# a,b"};
        QTest::newRow("# after the first field ends at a comma") << QByteArray("a, #b, c\r\n") << L{"a", "#b", "c"};
        QTest::newRow("quoted # line is a quoted field") << QByteArray("\"# a, b\" c, d") << L{"# a, b", "d"};
        QTest::newRow("blank line is an empty field") << QByteArray("  \r\n") << L{""};
        QTest::newRow("high bytes pass") << QByteArray("\x81\xe9\xff=1") << L{"\x81\xe9\xff=1"};
    }

    void splits()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, expected);
        QCOMPARE(fields(bytes), expected);
    }

    // The scanner the reader uses gives the same fields as the rules above,
    // with the same account of each, and finds each field's first "=".
    void scannerAgrees_data() { splits_data(); }

    void scannerAgrees()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(FieldComparison::disagreement(bytes), QString());
    }

    // Every text of up to six bytes made of the bytes the rules look at.
    void scannerAgreesOnEveryShortText()
    {
        const QByteArray alphabet = ",\r\n\" =#[ a";
        for (int length = 0; length <= 6; ++length) {
            QByteArray text(length, ' ');
            std::vector<int> digits(size_t(length), 0);
            for (;;) {
                for (int i = 0; i < length; ++i)
                    text[i] = alphabet[digits[size_t(i)]];
                const QString found = FieldComparison::disagreement(text);
                QVERIFY2(found.isEmpty(), qPrintable(QString::fromLatin1(text.toPercentEncoding()) + QStringLiteral(": ") + found));
                int i = 0;
                while (i < length && ++digits[size_t(i)] == alphabet.size())
                    digits[size_t(i++)] = 0;
                if (i == length)
                    break;
            }
        }
    }

    // The scanner looks at 64 bytes at a time: a field, quote, comment or
    // line end that starts, ends or runs across the edge of those blocks, and a
    // text ending anywhere around one, must read the same.
    void scannerAgreesAcrossBlocks_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::newRow("entry line") << QByteArray("x=1, 2,\t3 , 4\r\n");
        QTest::newRow("quoted with text after") << QByteArray("\"a,=b\" c ,\"d\r\n");
        QTest::newRow("comment line") << QByteArray(" # a, \"b=\r\n");
        QTest::newRow("lone line ends and commas") << QByteArray("\r\r\n\n,,=,\r");
        QTest::newRow("unclosed quote") << QByteArray("a,\" b=c, d\n[s]");
    }

    void scannerAgreesAcrossBlocks()
    {
        QFETCH(QByteArray, pattern);
        for (int before = 0; before <= 200; ++before) {
            for (int after = 0; after <= 3; ++after) {
                const QByteArray text = QByteArray(before, 'a') + "\r\n" + pattern + pattern + QByteArray(after, ' ');
                for (qsizetype cut = text.size() - pattern.size(); cut <= text.size(); ++cut) {
                    const QString found = FieldComparison::disagreement(QByteArrayView(text).first(cut));
                    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 bytes before, cut at %2: %3").arg(before).arg(cut).arg(found)));
                }
            }
        }
    }

    // The search that looks at eight bytes at a time finds the first byte
    // wanted wherever it stands, from wherever it starts, among bytes one bit
    // or one unit away from the ones wanted, and never past the end.
    void findsTheFirstOfSomeBytes()
    {
        checkFirstOf<','>();
        checkFirstOf<'\r', '\n'>();
        checkFirstOf<',', '\r', '\n'>();
        checkFirstOf<'"', '\r', '\n'>();
    }

    // Names are looked at for commas eight or four bytes at a time: a comma is
    // found at every place of texts of every length, among bytes one bit or one
    // unit away from it, and no byte past the text is read.
    void findsACommaAtEveryPlace()
    {
        const QByteArray near = "+-.\x0c\xac\x6c";
        for (int length = 0; length <= 24; ++length) {
            for (int at = 0; at <= length; ++at) {  // at == length: no comma
                std::vector<char> text(size_t(length), 'a');
                for (int i = 0; i < length; ++i)
                    text[size_t(i)] = near[(i * 3 + length) % near.size()];
                if (at < length)
                    text[size_t(at)] = ',';
                const QByteArrayView bytes(text.data(), length);
                QCOMPARE(FieldRules::hasComma(bytes), at < length);
            }
        }
    }

    void needsQuotes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("plain") << "nom=1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("comma inside") << "a,b=1" << true;
        QTest::newRow("comma at the end") << "nom=," << true;
        QTest::newRow("blank first") << " nom=1" << true;
        QTest::newRow("tab first") << "\tnom=1" << true;
        QTest::newRow("quote first") << "\"nom=1" << true;
        QTest::newRow("quote inside") << "n\"om=1" << false;
        QTest::newRow("blank last") << "nom=1 " << true;
        QTest::newRow("tab last") << "nom=\t" << true;
        QTest::newRow("blanks inside") << "n o m=1\t2" << false;
        QTest::newRow("only a blank") << " " << true;
        QTest::newRow("only =") << "=" << false;
    }

    // The writer asks about a field whole or in pieces (name, "=", red, of
    // bytes or of characters); every cut of it must get the same answer.
    void needsQuotes()
    {
        QFETCH(QString, field);
        QFETCH(bool, quoted);
        const QByteArray bytes = field.toLatin1();
        QCOMPARE(FieldRules::needsQuotes(QStringView(field)), quoted);
        QCOMPARE(FieldRules::needsQuotes(QByteArrayView(bytes)), quoted);
        for (qsizetype i = 0; i <= field.size(); ++i) {
            for (qsizetype j = i; j <= field.size(); ++j) {
                const QByteArrayView head = QByteArrayView(bytes).first(i);
                const QStringView middle = QStringView(field).sliced(i, j - i);
                const QStringView tail = QStringView(field).sliced(j);
                QCOMPARE(FieldRules::needsQuotes(head, middle, tail), quoted);
                QCOMPARE(FieldRules::needsQuotes(head, QStringView(field).sliced(i)), quoted);
            }
        }
    }

private:
    template<char... Wanted>
    static void checkFirstOf()
    {
        const char wantedBytes[] = {Wanted...};
        const QByteArray wanted(wantedBytes, sizeof wantedBytes);
        const QByteArray near = "+-.\x0b\x0c\x0e\x0f\x8a\x8d\xac\xff#!a";
        for (int length = 0; length <= 24; ++length) {
            for (int at = 0; at <= length; ++at) {  // at == length: none wanted
                QByteArray text(length, 'a');
                for (int i = 0; i < length; ++i)
                    text[i] = i < at ? near[(i + length) % near.size()] : wanted[(i - at) % wanted.size()];
                for (int from = 0; from <= length; ++from) {
                    const qsizetype expected = std::max<qsizetype>(from, at);
                    QCOMPARE(FieldRules::firstOf<Wanted...>(text, from), qMin<qsizetype>(expected, length));
                }
            }
        }
    }
};

QTEST_APPLESS_MAIN(TestFieldReader)
#include "test_fieldreader.moc"
