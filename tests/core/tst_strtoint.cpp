/*
 * Checks the conversion of text to a 32-bit integer in its two forms, one returning an optional
 * and one throwing EConvertError. Each row of the conversion table goes through both, so they must
 * accept and reject the same texts and agree on the value. A second table pins the wording of the
 * error, which has to quote the rejected text unchanged.
 */
#include "core/Exceptions.h"
#include "core/StrToInt.h"

#include <QtTest>

class TestStrToInt : public QObject {
    Q_OBJECT
private slots:
    void conversion_data();
    void conversion();
    void errorMessageQuotesWholeText_data();
    void errorMessageQuotesWholeText();
};

void TestStrToInt::conversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Not looked at for invalid rows; the 0 there is only a filler.
    QTest::addColumn<int>("value");

    // decimal
    QTest::newRow("26") << "26" << true << 26;
    QTest::newRow("two leading spaces") << "  26" << true << 26;
    QTest::newRow("plus sign") << "+7" << true << 7;
    QTest::newRow("minus") << "-5" << true << -5;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    // The LL suffix gives the literal a type that holds 2147483648 before the minus is applied;
    // the result then fits int exactly.
    QTest::newRow("min") << "-2147483648" << true << int(-2147483648LL);
    QTest::newRow("max+1") << "2147483648" << false << 0;
    QTest::newRow("min-1") << "-2147483649" << false << 0;
    QTest::newRow("huge") << "99999999999999999999999" << false << 0;
    QTest::newRow("space before 5") << " 5" << true << 5;
    // hexadecimal
    QTest::newRow("0x1A") << "0x1A" << true << 26;
    QTest::newRow("0X1a") << "0X1a" << true << 26;
    QTest::newRow("$1A") << "$1A" << true << 26;
    QTest::newRow("x1A") << "x1A" << true << 26;
    QTest::newRow("X1a") << "X1a" << true << 26;
    QTest::newRow("-0x1A") << "-0x1A" << true << -26;
    QTest::newRow("$A") << "$A" << true << 10;
    // Hexadecimal covers the full 32 bits and is read as two's complement: 4294967295 - 4294967296
    // = -1. Decimal text has no such range, as "max+1" shows.
    QTest::newRow("$FFFFFFFF") << "$FFFFFFFF" << true << -1;
    QTest::newRow("$80000000") << "$80000000" << true << int(-2147483648LL);
    // Negating the smallest int gives the same value again in 32 bits, so this row equals the one
    // without the minus.
    QTest::newRow("-$80000000") << "-$80000000" << true << int(-2147483648LL);
    QTest::newRow("$7FFFFFFF") << "$7FFFFFFF" << true << 2147483647;
    QTest::newRow("$100000000") << "$100000000" << false << 0;
    // Nine digits like the row before, yet valid: the size of the value decides, not the number of
    // digits.
    QTest::newRow("$000000001") << "$000000001" << true << 1;
    QTest::newRow("-$1") << "-$1" << true << -1;
    QTest::newRow("prefix only $") << "$" << false << 0;
    QTest::newRow("prefix only 0x") << "0x" << false << 0;
    QTest::newRow("bad hex digit") << "$1G" << false << 0;
    QTest::newRow("double prefix") << "0x$1" << false << 0;
    // invalid
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("spaces only") << "   " << false << 0;
    QTest::newRow("lone plus") << "+" << false << 0;
    QTest::newRow("lone minus") << "-" << false << 0;
    QTest::newRow("two signs") << "+-5" << false << 0;
    QTest::newRow("space after sign") << "- 5" << false << 0;
    QTest::newRow("trailing space") << "5 " << false << 0;
    QTest::newRow("inner space") << "1 5" << false << 0;
    // Leading spaces are skipped, but other white space is not.
    QTest::newRow("tab before") << "\t5" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("digit then letter") << "5x" << false << 0;
    QTest::newRow("words true") << "true" << false << 0;
    QTest::newRow("decimal point") << "1.5" << false << 0;
    // Unicode counts this and the next character as digits; only the ASCII ones are accepted.
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\xd9\xa5") << false << 0;
    QTest::newRow("fullwidth digit") << QString::fromUtf8("\xef\xbc\x95") << false << 0;
}

void TestStrToInt::conversion()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, value);

    const auto parsed = tryStrToInt(text);
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        QCOMPARE(*parsed, value);
        QCOMPARE(StrToInt(text), value);
    } else {
        QVERIFY_THROWS_EXCEPTION(EConvertError, StrToInt(text));
    }
}

void TestStrToInt::errorMessageQuotesWholeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << QString::fromUtf8("'' ist kein gültiger Integerwert");
    QTest::newRow("trailing space") << "5 " << QString::fromUtf8("'5 ' ist kein gültiger Integerwert");
    // Looks like a placeholder of QString::arg and must still appear literally in the message.
    QTest::newRow("placeholder") << "%1" << QString::fromUtf8("'%1' ist kein gültiger Integerwert");
}

void TestStrToInt::errorMessageQuotesWholeText()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    try {
        StrToInt(text);
        // Reached only if StrToInt returns; without it a missing exception would let the row pass
        // unnoticed.
        QFAIL("no conversion error");
    } catch (const EConvertError &e) {
        QCOMPARE(e.message(), message);
    }
}

QTEST_APPLESS_MAIN(TestStrToInt)
#include "tst_strtoint.moc"
