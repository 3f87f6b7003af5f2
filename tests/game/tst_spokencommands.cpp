// SPDX-License-Identifier: GPL-3.0-or-later
#include "recordingspeaker.h"
#include "spokencommands.h"

#include <QSignalSpy>
#include <QTest>

/** @brief What each command asks of the character, and that none asks more. */
class TestSpokenCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row lists commands run in order, the text for any readAloud, and the calls the speaker
    // is expected to record, as "speak:" plus the text, or "stop".
    void requestSequences_data()
    {
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");
        const QStringList howToPlay = { "speak:When I say something", "speak:You have to type it",
                                        "speak:And Press Enter", "speak:That's all" };
        QTest::newRow("how to play") << QStringList{ "howToPlay" } << QString() << howToPlay;
        // A second request is queued after the first rather than replacing it.
        QTest::newRow("how to play twice queues both")
            << QStringList{ "howToPlay", "howToPlay" } << QString() << howToPlay + howToPlay;
        // The trailing blank after the name in the second sentence must be spoken as written.
        QTest::newRow("about, with the blank after the name")
            << QStringList{ "about" } << QString()
            << QStringList{ "speak:I think only two guy did", "speak:The first one is Quembly ",
                            "speak:and ...", "speak:Let me think", "speak:How could I forgot?" };
        QTest::newRow("shut up") << QStringList{ "shutUp" } << QString() << QStringList{ "stop" };
        // Stopping does not block speech asked for afterwards.
        QTest::newRow("shut up, then speech goes on")
            << QStringList{ "shutUp", "readAloud" } << "again"
            << QStringList{ "stop", "speak:again" };
        // Spaces, tabs and line breaks reach the speaker unchanged.
        QTest::newRow("read aloud, unchanged")
            << QStringList{ "readAloud" } << "  Two lines\r\nand a tab\t "
            << QStringList{ "speak:  Two lines\r\nand a tab\t " };
        QTest::newRow("read aloud, empty")
            << QStringList{ "readAloud" } << QString() << QStringList{ "speak:" };
        // Exit only emits exitRequested and records no call.
        QTest::newRow("exit asks nothing of the character")
            << QStringList{ "exit" } << QString() << QStringList();
    }
    void requestSequences()
    {
        QFETCH(QStringList, commands);
        QFETCH(QString, text);
        QFETCH(QStringList, calls);
        RecordingSpeaker speaker;
        SpokenCommands spoken(speaker);
        QSignalSpy exits(&spoken, &SpokenCommands::exitRequested);
        // readAloud is called directly because it takes the text; every other command is invoked
        // by name, and QVERIFY fails if no invokable method of that name exists.
        for (const QString &command : commands) {
            if (command == QLatin1String("readAloud"))
                spoken.readAloud(text);
            else
                QVERIFY(QMetaObject::invokeMethod(&spoken, command.toLatin1().constData()));
        }
        QCOMPARE(speaker.calls(), calls);
        // Each "exit" command emits exitRequested exactly once.
        QCOMPARE(exits.size(), commands.count(QStringLiteral("exit")));
        if (!exits.isEmpty())
            QCOMPARE(exits.at(0).at(0).toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSpokenCommands)
#include "tst_spokencommands.moc"
