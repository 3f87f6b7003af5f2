// SPDX-License-Identifier: GPL-3.0-or-later
#include "scriptedrandom.h"
#include "spokennumber.h"
#include "verdicttable.h"

#include <QTest>

#include <limits>

using Group = SpokenNumber::Group;

// Data-driven checks of how SpokenNumber::draw turns a level and a scripted sequence of draws into
// a number, and of which level texts VerdictTable::levelIndex accepts.
class TestLevels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberIsDrawnLeadFirstThenUnitsTensHundreds_data();
    void numberIsDrawnLeadFirstThenUnitsTensHundreds();
    void verdictReadsOnlyTheExactTextsOfLevelsBelowTheTop_data();
    void verdictReadsOnlyTheExactTextsOfLevelsBelowTheTop();
};

// A leading group's draw followed by the draws of the digits 2, 5 and 3, units first.
static QList<double> then352(double lead)
{
    // The rows expect a draw of 0.25 to give the digit 2, 0.55 to give 5 and 0.35 to give 3, so
    // these three draws spell 352 once units, tens and hundreds are placed.
    return { lead, 0.25, 0.55, 0.35 };
}

void TestLevels::numberIsDrawnLeadFirstThenUnitsTensHundreds_data()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<int>("level");
    QTest::addColumn<QList<double>>("draws");
    QTest::addColumn<QString>("spoken");
    QTest::addColumn<int>("drawCount");
    // At level 1 the lead is one digit: 0.75 gives 7.
    QTest::newRow("level 1") << 1 << then352(0.75) << "7,352" << 4;
    // 0.05 gives a lead of 0, which level 1 replaces with 5; the row below expects level 4 to do
    // the same.
    QTest::newRow("level 1 turns a drawn 0 into 5") << 1 << then352(0.05) << "5,352" << 4;
    QTest::newRow("level 4 turns a drawn 0 into 5") << 4 << then352(0.0) << "5,352" << 4;
    // Level 2 keeps a lead of 0 where levels 1 and 4 would give 5.
    QTest::newRow("level 2 keeps a drawn 0") << 2 << then352(0.005) << "0,352" << 4;
    // At level 5 the lead has two digits: 0.425 gives 42.
    QTest::newRow("level 5, two digits") << 5 << then352(0.425) << "42,352" << 4;
    // 0.9999 gives 999 at level 3, the largest three-digit lead.
    QTest::newRow("level 3, top") << 3 << then352(0.9999) << "999,352" << 4;
    QTest::newRow("level 6 keeps a drawn 0") << 6 << QList<double>(4, 0.0) << "0,000" << 4;
    // Draws at or above 1.0, including 7.5 and infinity, are expected to give the highest lead and
    // the highest digit, 9.
    QTest::newRow("source above its range gives the top")
        << 6 << QList<double>{ 1.0, 1.0, 7.5, inf } << "999,999" << 4;
    // Negative draws, negative infinity and NaN give 0 each, and level 1 then turns the lead of 0
    // into 5.
    QTest::newRow("source below its range gives 0")
        << 1 << QList<double>{ -0.5, -1e-12, -inf, nan } << "5,000" << 4;
    // The leading group's text stays as it was, here "4"; the fourth value is left unused.
    QTest::newRow("no level") << 0 << QList<double>{ 0.25, 0.55, 0.35, 0.95 } << "4,352" << 3;
    // Level 7 is handled like level 0: no lead is drawn, so only three draws are used.
    QTest::newRow("not a level") << 7 << QList<double>{ 0.25, 0.55, 0.35, 0.95 } << "4,352" << 3;
}

void TestLevels::numberIsDrawnLeadFirstThenUnitsTensHundreds()
{
    QFETCH(int, level);
    QFETCH(QList<double>, draws);
    QFETCH(QString, spoken);
    QFETCH(int, drawCount);
    ScriptedRandom random;
    for (double value : draws)
        random.push(value);

    // "4" is the lead text that stays when no level applies.
    const SpokenNumber number = SpokenNumber::draw(random, level, QStringLiteral("4"));

    QCOMPARE(number.spoken(), spoken);
    // The answer is the spoken form without its thousands comma.
    QCOMPARE(number.answer(), QString(spoken).remove(u','));
    // The groups as the drill shows them, one by one.
    QCOMPARE(number.group(Group::Lead) + u',' + number.group(Group::Hundreds)
                 + number.group(Group::Tens) + number.group(Group::Units),
             spoken);
    // Checks that the lead takes one draw only when the level is valid; the order of the draws is
    // checked by the digits above.
    QCOMPARE(random.drawCount(), drawCount);
}

void TestLevels::verdictReadsOnlyTheExactTextsOfLevelsBelowTheTop_data()
{
    QTest::addColumn<QString>("levelText");
    QTest::addColumn<int>("index");
    // Levels "1" to "5" give the indices 0 to 4.
    QTest::newRow("level 1") << "1" << 0;
    QTest::newRow("level 5") << "5" << 4;
    // The top level, 6, has no index, and neither does 0 or 7.
    QTest::newRow("the top level") << "6" << -1;
    QTest::newRow("no level") << "0" << -1;
    QTest::newRow("above the top") << "7" << -1;
    // Only the exact digit text counts: a leading zero, a space, a decimal point or empty text
    // each give -1.
    QTest::newRow("leading zero") << "01" << -1;
    QTest::newRow("leading space") << " 1" << -1;
    QTest::newRow("decimal") << "1.0" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestLevels::verdictReadsOnlyTheExactTextsOfLevelsBelowTheTop()
{
    QFETCH(QString, levelText);
    QFETCH(int, index);
    QCOMPARE(VerdictTable::levelIndex(levelText), index);
}

QTEST_GUILESS_MAIN(TestLevels)
#include "tst_levels.moc"
