// SPDX-License-Identifier: GPL-3.0-or-later
#include "verdicttable.h"

#include <QTest>

class TestLevels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verdictReadsOnlyTheExactTextsOfLevelsBelowTheTop_data();
    void verdictReadsOnlyTheExactTextsOfLevelsBelowTheTop();
};

void TestLevels::verdictReadsOnlyTheExactTextsOfLevelsBelowTheTop_data()
{
    QTest::addColumn<QString>("levelText");
    QTest::addColumn<int>("index");
    QTest::newRow("level 1") << "1" << 0;
    QTest::newRow("level 5") << "5" << 4;
    QTest::newRow("the top level") << "6" << -1;
    QTest::newRow("no level") << "0" << -1;
    QTest::newRow("above the top") << "7" << -1;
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
