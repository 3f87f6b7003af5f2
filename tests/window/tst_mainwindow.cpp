// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill.h"
#include "fakecharacter.h"
#include "mainwindow.h"
#include "messageboxprompter.h"
#include "picturebox.h"
#include "picturefixture.h"
#include "program.h"
#include "recordingprompter.h"
#include "recordingreporter.h"
#include "recordingspeaker.h"
#include "scriptedrandom.h"
#include "spokencommands.h"
#include "statuslabel.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// A distinct colour for each picture file, so that a grab tells which one is shown.
static QColor pictureColor(const QString &fileName)
{
    // Each picture file gets a hue 30 degrees past the previous one, so f2.jpg, at index 2, gets
    // hue 60 at full saturation and value 220.
    static const QStringList files = { "back.jpg", "f1.jpg", "f2.jpg", "f3.jpg", "f4.jpg", "f5.jpg",
                                       "f6.jpg",   "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg" };
    return QColor::fromHsv(int(files.indexOf(fileName)) * 30, 255, 220);
}

// The tolerance of 24 on each channel absorbs JPEG compression, while neighbouring hues are far
// apart: hue 0 gives about (220, 0, 0) and hue 30 about (220, 110, 0).
static bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24
        && qAbs(a.blue() - b.blue()) < 24;
}

/** @brief The program with fake speech and messages, and a folder of pictures. */
struct Form
{
    Form()
    {
        // Every picture is written fresh into the temporary folder, so tests that rewrite or
        // remove one affect only their own Form.
        for (const char *file : { "back.jpg", "f1.jpg", "f2.jpg", "f3.jpg", "f4.jpg", "f5.jpg",
                                  "f6.jpg", "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg" }) {
            // Larger than the picture box, so every picture is clipped.
            PictureFixture::writeJpeg(dir.filePath(file), QSize(600, 500), pictureColor(file));
        }
        // The window takes the folder with a trailing slash and start-up without one; both must be
        // set before start() loads anything.
        window.setApplicationDirectory(dir.path() + QLatin1Char('/'));
        program.startup().setApplicationDirectory(dir.path());
    }

    // After start-up: level 1 selected, the pictures in place, the window on screen, and
    // nothing said or shown yet noted.
    bool startUp()
    {
        // Order matters: start, then wait for the window to be active so that key clicks reach its
        // focus widget, then focus the answer box, then forget what start-up said or wrote.
        if (!program.start())
            return false;
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        child<QLineEdit *>("Text1")->setFocus();
        forget();
        return true;
    }

    void forget()
    {
        journal.clear();
        // take() is called only to empty the recorder; what it returns is dropped.
        speaker.take();
    }

    template<typename T>
    T child(const char *name) const
    {
        return window.findChild<T>(QString::fromLatin1(name));
    }
    QString text(const char *label) const { return child<QLabel *>(label)->text(); }
    // One character per cover, cover1 first: "0111111111" means only cover1 is gone. isVisible
    // counts a cover only while it actually shows on the screen.
    QString coversShown() const
    {
        QString shown;
        for (int i = 1; i <= Drill::CoverCount; ++i)
            shown += window.findChild<QLabel *>(QStringLiteral("cover%1").arg(i))->isVisible()
                ? u'1'
                : u'0';
        return shown;
    }
    void unlockAllLevels()
    {
        // Submitting this password enables every level option, as the "every level" tab order
        // shows; its message and speech are forgotten so that tests start from a clean journal.
        QTest::keyClicks(child<QLineEdit *>("txtSubmit"), QStringLiteral("zep"));
        QTest::mouseClick(child<QPushButton *>("cmdSubmit"), Qt::LeftButton);
        forget();
    }
    // The sample point (100, 100) lies well past the white 8 x 8 mark in the corner, so it gives
    // the picture's own colour.
    QColor pictureShown() const { return window.picture().toImage().pixelColor(100, 100); }

    QTemporaryDir dir;
    QStringList journal;
    // Members are built in the order declared: the journal and the fakes exist before program
    // takes them, and the references below are bound only once program is built.
    FakeCharacterCollection characters{ &journal };
    // With no script pushed, every draw returns the fallback of 0, which
    // aPerfectGameUncoversAllAndEnablesTheNextLevel relies on.
    ScriptedRandom random;
    RecordingPrompter prompter{ &journal };
    RecordingReporter reporter{ &journal };
    Program program{ characters, random, reporter, &prompter };
    Drill &drill = program.drill();
    SpokenCommands &commands = program.commands();
    MainWindow &window = program.window();
    RecordingSpeaker &speaker = characters.fake().recorder();
};

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void everyControlIsAsDesigned_data();
    void everyControlIsAsDesigned();
    void windowIsFixedAndNoOptionIsSelectedAtCreation();
    void tabWalksTheControlsInOrder_data();
    void tabWalksTheControlsInOrder();
    void overlappingControlsStackAsDesigned();
    void coversHideTheWholeInteriorAndPicturesAreClipped();
    void backgroundIsDrawnAtItsOwnSize();
    void hiddenStateIsKeptFromAssistiveTechnology();

    void startAsksAQuestionAndEnterInTheAnswerBoxJudgesIt();
    void keysReachTheBoxAndEnterWithoutAGameOnlyReminds();
    void aPerfectGameUncoversAllAndEnablesTheNextLevel();
    void closingTheWindowIsReported();
    void answerTimerRunsOnceOnTimedLevels();
    void levelOptionsLoadTheirPictures_data();
    void levelOptionsLoadTheirPictures();
    void doubleClicksRevealEveryPiece_data();
    void doubleClicksRevealEveryPiece();
    void passwordIsSubmittedByTheButtonOnly();
    void aPictureThatCannotBeReadIsReported();
    void aPictureAskedForAgainIsReadAgainOnceChanged_data();
    void aPictureAskedForAgainIsReadAgainOnceChanged();
    void spokenCommandButtons_data();
    void spokenCommandButtons();
    void enterInTheFreeTextBoxReadsTheTextBeforeTheLineBreak();
    void enterAndSpaceClickTheFocusedButtonOnly_data();
    void enterAndSpaceClickTheFocusedButtonOnly();
    void aGameIsPlayedAndStartedAgainFromTheKeyboard();
    void exitEndsTheEventLoop();
    void promptIsOneOkBoxTitledWithTheProgramName_data();
    void promptIsOneOkBoxTitledWithTheProgramName();
};

// One row per control, named by its object name; the test finds the widget by the row's data tag.
void TestMainWindow::everyControlIsAsDesigned_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("points"); // 0: the window's default font
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QColor>("textColor");  // invalid: the platform's default
    QTest::addColumn<QColor>("background"); // invalid: transparent or the platform's default

    const QColor none;
    const QColor black(0, 0, 0);
    // The password label's colour is taken from the platform palette rather than fixed, so the row
    // holds wherever the test runs.
    const QColor white = QApplication::palette().color(QPalette::HighlightedText);
    // Left out, points mean the window's default font, bold means not bold, and invalid colours
    // mean the colour is not checked.
    auto row = [&](const char *name, const char *kind, QRect place, bool shown, bool enabled,
                   const char *text, qreal points = 0, bool bold = false, QColor color = {},
                   QColor background = {}) {
        QTest::newRow(name) << QString::fromLatin1(kind) << place << shown << enabled
                            << QString::fromLatin1(text) << points << bold << color << background;
    };
    row("cmdBegin", "QPushButton", { 560, 296, 49, 25 }, true, true, "STart");
    row("Command1", "QPushButton", { 696, 248, 49, 25 }, false, true, "BEGIN");
    row("Command2", "QPushButton", { 728, 504, 57, 33 }, true, true, "ExiT");
    row("Command3", "QPushButton", { 704, 328, 33, 33 }, false, true, "OK");
    row("Command4", "QPushButton", { 648, 16, 89, 25 }, true, true, "HoW tO pLAy");
    row("Command5", "QPushButton", { 736, 16, 49, 25 }, true, true, "ABout!");
    row("Command6", "QPushButton", { 608, 296, 73, 25 }, true, true, "SHuT Up!");
    row("Command7", "QPushButton", { 560, 504, 81, 25 }, true, true, "ReAd It");
    row("cmdSubmit", "QPushButton", { 312, 512, 49, 33 }, true, true, "SubMiT");
    row("Text1", "QLineEdit", { 560, 328, 124, 29 }, true, true, "", 12, true);
    row("Text2", "QPlainTextEdit", { 560, 392, 217, 105 }, true, true, "", 12);
    row("txtSubmit", "QLineEdit", { 184, 512, 113, 32 }, true, true, "", 14.25);
    // Only level 1 can be chosen at creation; the other options stay disabled until unlocked.
    row("Option1", "QRadioButton", { 560, 56, 209, 25 }, true, true, "Level 1   (1,000-9,999)", 0,
        false, none, QColor(192, 192, 255));
    row("Option2", "QRadioButton", { 560, 88, 209, 25 }, true, false, "Level 2  (10,000-99,999)", 0,
        false, none, QColor(192, 192, 255));
    row("Option3", "QRadioButton", { 560, 120, 209, 25 }, true, false,
        "Level 3   (100,000-999,999)", 0, false, none, QColor(128, 128, 255));
    row("Option4", "QRadioButton", { 560, 152, 209, 25 }, true, false,
        "Level 4  (1,000-9,999) in 3 secs", 0, false, none, QColor(255, 192, 255));
    row("Option5", "QRadioButton", { 560, 184, 209, 25 }, true, false,
        "Level 5  (10,000-99,999) in 3 secs", 0, false, none, QColor(255, 128, 255));
    row("Option6", "QRadioButton", { 560, 216, 209, 25 }, true, false,
        "Level 6  (1000,000-999,999) in 3 secs", 0, false, none, QColor(192, 0, 192));
    row("Picture1", "PictureBox", { 24, 16, 521, 449 }, true, true, "");
    row("Label3", "QLabel", { 552, 16, 65, 25 }, true, true, "SCORE", 9.75, true, black);
    row("lblscore", "QLabel", { 624, 16, 17, 25 }, true, true, "0", 0, false,
        QColor(192, 192, 192));
    row("Label4", "QLabel", { 168, 480, 153, 33 }, true, true, "PasswoRd Here", 14.25, false,
        white);
    // lblshow starts at y 568 and is 9 pixels tall, so it runs past the bottom of the 575-high
    // window.
    row("lblshow", "QLabel", { 0, 568, 9, 9 }, true, true, "");
    row("lblQ", "QLabel", { 704, 296, 25, 25 }, false, true, "0");
    row("lbllevel", "QLabel", { 552, 360, 33, 25 }, false, true, "1");
    row("lblplay", "QLabel", { 552, 256, 33, 25 }, false, true, "off");
    row("lblcheck", "QLabel", { 600, 248, 49, 41 }, false, true, "0");
    row("Label1", "QLabel", { 736, 296, 41, 17 }, false, true, "Label1");
    row("Label2", "QLabel", { 736, 320, 41, 17 }, false, true, "Label2");
    row("lbl1", "QLabel", { 720, 368, 9, 17 }, false, true, "1");
    row("lbl2", "QLabel", { 704, 368, 9, 17 }, false, true, "2");
    row("lbl3", "QLabel", { 688, 368, 9, 17 }, false, true, "3");
    row("lbl4", "QLabel", { 672, 368, 9, 17 }, false, true, "4");
    // The pieces are placed inside the picture box's border.
    const QRect covers[] = { { 0, 0, 105, 65 },    { 416, 0, 105, 65 },    { 416, 360, 105, 169 },
                             { 0, 360, 105, 169 }, { 416, 64, 121, 297 },  { 104, 0, 313, 65 },
                             { 0, 64, 105, 297 },  { 104, 360, 313, 153 }, { 328, 64, 89, 297 },
                             { 104, 64, 225, 297 } };
    // Cover i + 1 takes the rectangle covers[i] and shows its own number as text.
    for (int i = 0; i < 10; ++i) {
        const QByteArray name = "cover" + QByteArray::number(i + 1);
        const QByteArray text = QByteArray::number(i + 1);
        row(name.constData(), "QLabel", covers[i], true, true, text.constData(), 24, false,
            QColor(255, 192, 128), black);
    }
}

void TestMainWindow::everyControlIsAsDesigned()
{
    QFETCH(QString, kind);
    QFETCH(QRect, place);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    QFETCH(qreal, points);
    QFETCH(bool, bold);
    QFETCH(QColor, textColor);
    QFETCH(QColor, background);

    Form form;
    // The data tag is the object name, so each row finds its own control.
    auto *widget = form.window.findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    // inherits() also accepts subclasses, so PictureBox and StatusLabel controls pass as what they
    // derive from.
    QVERIFY2(widget->inherits(kind.toLatin1()), widget->metaObject()->className());
    QCOMPARE(widget->geometry(), place);
    // isHidden is used, not isVisible, because this Form is never shown, and isVisible would be
    // false for every control.
    QCOMPARE(!widget->isHidden(), shown);
    QCOMPARE(widget->isEnabled(), enabled);

    QString actual;
    // The text is read through whichever kind of control this is; a control of none of these kinds
    // compares as an empty string.
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        actual = button->text();
    else if (auto *line = qobject_cast<QLineEdit *>(widget))
        actual = line->text();
    else if (auto *box = qobject_cast<QPlainTextEdit *>(widget))
        actual = box->toPlainText();
    else if (auto *label = qobject_cast<QLabel *>(widget))
        actual = label->text();
    QCOMPARE(actual, text);

    const QFont font = widget->font();
    QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
    // A row with 0 points expects the window's default size, taken from MainWindow::defaultFont.
    QCOMPARE(font.pointSizeF(), points > 0 ? points : MainWindow::defaultFont().pointSizeF());
    QCOMPARE(font.bold(), bold);
    if (textColor.isValid())
        QCOMPARE(widget->palette().color(QPalette::WindowText), textColor);
    // A background colour only shows if the widget fills its background, so both are checked.
    if (background.isValid()) {
        QVERIFY(widget->autoFillBackground());
        QCOMPARE(widget->palette().color(QPalette::Window), background);
    }

    // Every text must be readable whole in its control.
    if (!text.isEmpty() && shown) {
        const QFontMetrics metrics(font);
        // A radio button needs room for its indicator as well as its text, so its whole size hint
        // must fit the place given.
        if (qobject_cast<QRadioButton *>(widget)) {
            QVERIFY2(widget->sizeHint().width() <= place.width(),
                     qPrintable(QString::number(widget->sizeHint().width())));
            QVERIFY(widget->sizeHint().height() <= place.height());
        } else {
            // Push buttons get 8 pixels taken off their width for their frame; labels and boxes
            // get none.
            const int margin = qobject_cast<QPushButton *>(widget) ? 8 : 0;
            QVERIFY2(metrics.horizontalAdvance(text) + margin <= place.width(),
                     qPrintable(QString::number(metrics.horizontalAdvance(text))));
            QVERIFY(metrics.height() <= place.height());
        }
    }
}

void TestMainWindow::windowIsFixedAndNoOptionIsSelectedAtCreation()
{
    Form form;
    QCOMPARE(form.window.objectName(), QStringLiteral("Form1"));
    QCOMPARE(form.window.windowTitle(), QStringLiteral("Talvoro"));
    const QList<QSize> iconSizes = form.window.windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(16, 16)));
    QVERIFY(iconSizes.contains(QSize(32, 32)));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(form.window.minimumSize(), QSize(794, 575));
    QCOMPARE(form.window.maximumSize(), QSize(794, 575));
    for (int level = 1; level <= 6; ++level)
        QVERIFY(!form.window.findChild<QRadioButton *>(QStringLiteral("Option%1").arg(level))
                     ->isChecked());
    auto *timer = form.window.findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(!timer->isActive());
    // Before any game, the timer holds the 6500 ms interval used for every question after the
    // first on a timed level.
    QCOMPARE(timer->interval(), 6500);
    QCOMPARE(timer->timerType(), Qt::PreciseTimer);
    // No button may be default or auto-default, so Return reaches only the focused control;
    // enterAndSpaceClickTheFocusedButtonOnly checks this from the keyboard.
    for (auto *button : form.window.findChildren<QPushButton *>())
        QVERIFY2(!button->isDefault() && !button->autoDefault(), qPrintable(button->objectName()));
    // Tab must leave the free text box rather than insert a tab character, or the tab walk would
    // stop there.
    QVERIFY(form.child<QPlainTextEdit *>("Text2")->tabChangesFocus());
    QCOMPARE(form.child<QLineEdit *>("txtSubmit")->echoMode(), QLineEdit::Normal);
}

void TestMainWindow::tabWalksTheControlsInOrder_data()
{
    QTest::addColumn<bool>("allLevels");
    QTest::addColumn<QStringList>("order");
    // Disabled options are skipped by Tab, so with level 1 alone only Option1 is visited; once
    // unlocked, Option3 comes right after cmdBegin, not among the other options.
    QTest::newRow("level 1 only") << false << QStringList{ "Text1",    "Command2",  "cmdBegin",
                                                           "Picture1", "Command4",  "Command5",
                                                           "Command6", "Option1",   "Text2",
                                                           "Command7", "txtSubmit", "cmdSubmit" };
    QTest::newRow("every level") << true
                                 << QStringList{ "Text1",    "Command2", "cmdBegin", "Option3",
                                                 "Picture1", "Command4", "Command5", "Command6",
                                                 "Option1",  "Option2",  "Option4",  "Option5",
                                                 "Option6",  "Text2",    "Command7", "txtSubmit",
                                                 "cmdSubmit" };
}

void TestMainWindow::tabWalksTheControlsInOrder()
{
    QFETCH(bool, allLevels);
    QFETCH(QStringList, order);
    Form form;
    QVERIFY(form.startUp());
    if (allLevels)
        form.unlockAllLevels();
    form.child<QLineEdit *>("Text1")->setFocus();

    QStringList walked;
    // The walk stops when focus comes back to Text1; the 40-step cap only ends a walk that never
    // does.
    for (int step = 0; step < 40; ++step) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (step > 0 && focus->objectName() == QLatin1String("Text1"))
            break;
        walked << focus->objectName();
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(walked, order);
}

void TestMainWindow::overlappingControlsStackAsDesigned()
{
    Form form;
    // Among siblings, a child later in its parent's list of children is stacked above the earlier
    // ones, so a higher index means higher up.
    auto stackingIndex = [&](QWidget *widget) {
        return widget->parentWidget()->children().indexOf(widget);
    };
    // From the top down.
    const QStringList fromTop = {
        "cmdSubmit", "txtSubmit", "Command7", "Text2",    "Option6",  "Option5", "Option4",
        "Option2",   "Option1",   "Command6", "Command5", "Command4", "Option3", "cmdBegin",
        "Command3",  "Command2",  "Command1", "Text1",    "Picture1", "Label4",  "lbllevel",
        "lblshow",   "lblplay",   "lblcheck", "lblQ",     "lblscore", "Label3",  "Label2",
        "lbl4",      "lbl1",      "lbl2",     "lbl3",     "Label1",
    };
    // The covers are children of the picture box's interior, not of the window, so they are
    // ordered among themselves.
    const QStringList coversFromTop = { "cover10", "cover6", "cover8", "cover9", "cover7",
                                        "cover3",  "cover5", "cover4", "cover2", "cover1" };
    for (const QStringList &order : { fromTop, coversFromTop }) {
        for (qsizetype i = 1; i < order.size(); ++i) {
            auto *upper = form.window.findChild<QWidget *>(order[i - 1]);
            auto *lower = form.window.findChild<QWidget *>(order[i]);
            QVERIFY2(stackingIndex(upper) > stackingIndex(lower),
                     qPrintable(order[i - 1] + QLatin1String(" over ") + order[i]));
        }
    }

    // childAt finds only visible widgets, so the window is started and shown before the overlaps
    // are checked.
    QVERIFY(form.startUp());
    // In the one-pixel overlaps the upper control is the one that shows and takes the mouse.
    const struct
    {
        QPoint point;
        const char *inside;
        const char *expected;
    } overlaps[] = {
        { { 608, 310 }, "Form1", "Command6" },           // over cmdBegin
        { { 736, 20 }, "Form1", "Command5" },            // over Command4
        { { 200, 512 }, "Form1", "txtSubmit" },          // over Label4's bottom row
        { { 104, 30 }, "Picture1Interior", "cover6" },   // over cover1
        { { 416, 64 }, "Picture1Interior", "cover6" },   // over cover2, cover5 and cover9
        { { 104, 64 }, "Picture1Interior", "cover10" },  // over cover1, cover6 and cover7
        { { 200, 360 }, "Picture1Interior", "cover10" }, // over cover8
        { { 104, 400 }, "Picture1Interior", "cover8" },  // over cover4
    };
    // Each point lies in a one-pixel overlap: cmdBegin spans x 560 to 608 and Command6 begins at
    // 608, so at (608, 310) both cover the point and Command6, being higher, must be the one
    // found.
    for (const auto &overlap : overlaps) {
        // The overlap points are given in the coordinates of the widget named by inside, the
        // window or the picture box's interior.
        QWidget *container = QLatin1String(overlap.inside) == QLatin1String("Form1")
            ? &form.window
            : form.window.findChild<QWidget *>(QString::fromLatin1(overlap.inside));
        QWidget *top = container->childAt(overlap.point);
        QCOMPARE(top ? top->objectName() : QString(), QString::fromLatin1(overlap.expected));
    }
}

void TestMainWindow::coversHideTheWholeInteriorAndPicturesAreClipped()
{
    Form form;
    QVERIFY(form.startUp());
    auto *box = form.child<PictureBox *>("Picture1");
    // A 2-pixel frame on every side leaves an interior of 521 - 4 by 449 - 4, that is 517 x 445.
    QCOMPARE(box->contentsRect(), QRect(2, 2, 517, 445));
    const QColor picture = pictureColor(QStringLiteral("f1.jpg"));

    // Before any piece is revealed, no interior pixel may come close to f1's colour, so the covers
    // hide the picture completely.
    QImage shot = box->grab().toImage();
    for (int y = 2; y < 447; ++y) {
        for (int x = 2; x < 519; ++x)
            QVERIFY2(!near(shot.pixelColor(x, y), picture),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    // A double-click on Label4 reveals every piece, as doubleClicksRevealEveryPiece checks.
    QTest::mouseDClick(form.child<QLabel *>("Label4"), Qt::LeftButton);
    shot = box->grab().toImage();
    // Drawn from the interior's top-left (the white mark), out to the inner edge, not beyond.
    QVERIFY(qGray(shot.pixel(3, 3)) > 220);
    QVERIFY(near(shot.pixelColor(12, 12), picture));
    // (518, 446) is the last pixel inside the frame; the 600 x 500 picture must reach it but go no
    // further.
    QVERIFY(near(shot.pixelColor(518, 446), picture));
    QVERIFY(!near(shot.pixelColor(520, 448), picture));
    QVERIFY(!near(shot.pixelColor(0, 0), picture));
    QCOMPARE(form.window.picture().size(), QSize(517, 445));
}

void TestMainWindow::backgroundIsDrawnAtItsOwnSize()
{
    Form form;
    const QColor back = pictureColor(QStringLiteral("back.jpg"));
    // back.jpg is rewritten at 300 x 200 before start-up loads it.
    QVERIFY(PictureFixture::writeJpeg(form.dir.filePath(QStringLiteral("back.jpg")),
                                      QSize(300, 200), back));
    QVERIFY(form.startUp());
    const QImage shot = form.window.grab().toImage();
    QVERIFY(near(shot.pixelColor(12, 12), back));
    // Pixel 299 lies inside the 300-wide picture and pixel 301 past it, so the background is not
    // stretched across the window, nor repeated sideways.
    QVERIFY(near(shot.pixelColor(299, 5), back));
    QVERIFY(!near(shot.pixelColor(301, 5), back));
    // Row 570 lies below the 200 rows of the picture, so the picture is not repeated downwards
    // either.
    QVERIFY(!near(shot.pixelColor(5, 570), back));
}

void TestMainWindow::hiddenStateIsKeptFromAssistiveTechnology()
{
    Form form;
    // Checked on the unshown Form, so isHidden rather than isVisible tells which controls are
    // meant to be hidden.
    for (QWidget *widget : form.window.findChildren<QWidget *>()) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        const QString name = accessible->text(QAccessible::Name);
        // A hidden label must give assistive technology no name and be marked invisible, so its
        // contents are not read out.
        if (widget->isHidden() && qobject_cast<QLabel *>(widget)) {
            QVERIFY2(name.isEmpty(), qPrintable(widget->objectName() + QLatin1String(": ") + name));
            QVERIFY(accessible->state().invisible);
        } else if (widget->focusPolicy() != Qt::NoFocus && !widget->isHidden()
                   && !widget->objectName().isEmpty()) {
            // Every shown control that takes focus and has an object name must have a name to be
            // announced by.
            QVERIFY2(!name.isEmpty(), qPrintable(widget->objectName()));
        }
    }
    // Label2 holds the current number in digits, as the next test shows, and must be a
    // StatusLabel.
    QVERIFY(qobject_cast<StatusLabel *>(form.child<QLabel *>("Label2")));
}

void TestMainWindow::startAsksAQuestionAndEnterInTheAnswerBoxJudgesIt()
{
    Form form;
    QVERIFY(form.startUp());
    // Scripts the draws of two questions on level 1: 7,352, then 4,081, since lastThree 81 gives
    // the digits 0, 8 and 1.
    form.random.pushQuestion(1, 7, 352);
    form.random.pushQuestion(1, 4, 81);
    QTest::mouseClick(form.child<QPushButton *>("cmdBegin"), Qt::LeftButton);
    // Start stops the character first, says Start, moves it, then says the number in its written
    // form with the grouping comma.
    QCOMPARE(form.speaker.take(),
             QStringList({ "stop", "speak:Start", "moveTo:0,700,empty", "speak:7,352" }));
    QCOMPARE(QApplication::focusWidget(), form.child<QWidget *>("Text1"));
    // lblQ counts the questions asked so far and Label2 holds the number asked, without its comma.
    QCOMPARE(form.text("lblQ"), QStringLiteral("1"));
    QCOMPARE(form.text("Label2"), QStringLiteral("7352"));

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7352"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form.speaker.take(), QStringList({ "speak:Correct", "speak:4,081" }));
    QCOMPARE(form.text("lblscore"), QStringLiteral("1"));
    // A right answer scores a point and removes cover1 first; the answer box is then emptied for
    // the next question.
    QCOMPARE(form.coversShown(), QStringLiteral("0111111111"));
    QCOMPARE(form.child<QLineEdit *>("Text1")->text(), QString());

    // The keypad's Enter answers too.
    QTest::keyClicks(form.child<QWidget *>("Text1"), QStringLiteral("9"));
    // Keypad Enter answers like Return; "9" is wrong, and the third question is then asked.
    QTest::keyClick(form.child<QWidget *>("Text1"), Qt::Key_Enter, Qt::KeypadModifier);
    // value(0) gives an empty string if nothing was said, so a failure prints a comparison instead
    // of reading past the end.
    QCOMPARE(form.speaker.take().value(0), QStringLiteral("speak:Incorrect"));
    QCOMPARE(form.text("lblQ"), QStringLiteral("3"));
}

void TestMainWindow::keysReachTheBoxAndEnterWithoutAGameOnlyReminds()
{
    Form form;
    QVERIFY(form.startUp());
    auto *text1 = form.child<QLineEdit *>("Text1");
    QTest::keyClicks(text1, QStringLiteral("12"));
    QTest::keyClick(text1, Qt::Key_Return);
    // Without a game, Return only says the reminder: the box keeps what was typed and no question
    // is counted.
    QCOMPARE(form.speaker.take(), QStringList({ "speak:You have to click start to begin" }));
    QCOMPARE(text1->text(), QStringLiteral("12"));
    QCOMPARE(form.text("lblQ"), QStringLiteral("0"));
}

void TestMainWindow::aPerfectGameUncoversAllAndEnablesTheNextLevel()
{
    Form form;
    QVERIFY(form.startUp());
    // Every draw is 0: each number is 5,000 (a leading 0 becomes 5 on level 1).
    QTest::mouseClick(form.child<QPushButton *>("cmdBegin"), Qt::LeftButton);
    // Ten right answers, one for each cover: all are removed, the score is 10, the game is off,
    // only the next level opens, and focus goes to Start.
    for (int question = 1; question <= 10; ++question) {
        QCOMPARE(form.text("Label2"), QStringLiteral("5000"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5000"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(form.coversShown(), QStringLiteral("0000000000"));
    QCOMPARE(form.text("lblscore"), QStringLiteral("10"));
    QCOMPARE(form.text("lblplay"), QStringLiteral("off"));
    QVERIFY(form.child<QRadioButton *>("Option2")->isEnabled());
    QVERIFY(!form.child<QRadioButton *>("Option3")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), form.child<QWidget *>("cmdBegin"));
}

void TestMainWindow::closingTheWindowIsReported()
{
    Form form;
    QVERIFY(form.startUp());
    QSignalSpy closed(&form.window, &MainWindow::closed);
    // close() returns true only if the window accepted closing, and the closed signal must come
    // exactly once.
    QVERIFY(form.window.close());
    QCOMPARE(closed.size(), 1);
}

void TestMainWindow::answerTimerRunsOnceOnTimedLevels()
{
    Form form;
    QVERIFY(form.startUp());
    form.unlockAllLevels();
    // Option4 is disabled until the levels are unlocked, so the click would do nothing without it.
    QTest::mouseClick(form.child<QRadioButton *>("Option4"), Qt::LeftButton);
    auto *timer = form.window.findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(!timer->isActive());

    // The draws for one level-4 question, giving 3,500.
    form.random.pushQuestion(4, 3, 500);
    QTest::mouseClick(form.child<QPushButton *>("cmdBegin"), Qt::LeftButton);
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    // The first question on a timed level gets a single-shot countdown of 9500 ms, and lblcheck
    // reads OK while it runs.
    QCOMPARE(timer->interval(), 9500);
    QCOMPARE(form.text("lblcheck"), QStringLiteral("OK"));
    form.forget();

    // Emitting the timer's timeout through the meta-object ends the countdown at once, without
    // waiting 9.5 s.
    QMetaObject::invokeMethod(timer, "timeout");
    QCOMPARE(form.speaker.take(), QStringList({ "speak:time up" }));
    QCOMPARE(form.text("lblcheck"), QStringLiteral("NO"));
    QVERIFY(!timer->isActive());

    // The next question's countdown is the shorter one.
    QTest::keyClick(form.child<QWidget *>("Text1"), Qt::Key_Return);
    // Return on the empty box after time is up moves to the next question, whose countdown is 6500
    // ms.
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 6500);
}

void TestMainWindow::levelOptionsLoadTheirPictures_data()
{
    // One row per level, tagged by its option's object name.
    QTest::addColumn<int>("level");
    for (int level = 1; level <= 6; ++level)
        QTest::addRow("Option%d", level) << level;
}

void TestMainWindow::levelOptionsLoadTheirPictures()
{
    QFETCH(int, level);
    Form form;
    QVERIFY(form.startUp());
    form.unlockAllLevels();
    // Start from another level, with a piece uncovered.
    QTest::mouseClick(form.child<QRadioButton *>(level == 2 ? "Option3" : "Option2"),
                      Qt::LeftButton);
    // The test first picks another level (Option3 when testing level 2, since Option2 would then
    // already be checked) and reveals the pieces, so choosing the level must really reload its
    // picture and bring every cover back.
    QTest::mouseDClick(form.child<QLabel *>("Label4"), Qt::LeftButton);

    auto *option = form.window.findChild<QRadioButton *>(QStringLiteral("Option%1").arg(level));
    QTest::mouseClick(option, Qt::LeftButton);
    QVERIFY(option->isChecked());
    QCOMPARE(form.text("lbllevel"), QString::number(level));
    QCOMPARE(form.coversShown(), QStringLiteral("1111111111"));
    // Level n shows fn.jpg, told apart by its colour, and nothing is said.
    QVERIFY(near(form.pictureShown(), pictureColor(QStringLiteral("f%1.jpg").arg(level))));
    QCOMPARE(form.speaker.take(), QStringList());
}

void TestMainWindow::doubleClicksRevealEveryPiece_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QPoint>("spot");
    QTest::newRow("Label4") << "Label4" << QPoint(10, 10);
    // Only the top 7 of its 9 rows lie inside the window.
    QTest::newRow("lblshow") << "lblshow" << QPoint(8, 6);
}

void TestMainWindow::doubleClicksRevealEveryPiece()
{
    QFETCH(QString, label);
    QFETCH(QPoint, spot);
    Form form;
    QVERIFY(form.startUp());
    auto *target = form.window.findChild<QLabel *>(label);
    // The click spot must hit the label itself, not a control stacked over it.
    QCOMPARE(form.window.childAt(target->geometry().topLeft() + spot), target);
    // A single click changes nothing; only the double-click reveals every piece.
    QTest::mouseClick(target, Qt::LeftButton, {}, spot);
    QCOMPARE(form.coversShown(), QStringLiteral("1111111111"));
    QTest::mouseDClick(target, Qt::LeftButton, {}, spot);
    QCOMPARE(form.coversShown(), QStringLiteral("0000000000"));
    QCOMPARE(form.speaker.take(), QStringList());
}

void TestMainWindow::passwordIsSubmittedByTheButtonOnly()
{
    Form form;
    QVERIFY(form.startUp());
    auto *box = form.child<QLineEdit *>("txtSubmit");
    QTest::keyClicks(box, QStringLiteral("moru"));
    QCOMPARE(box->text(), QStringLiteral("moru"));
    // Return in the password box submits nothing: the journal stays empty and f1.jpg stays shown.
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(form.journal, QStringList());
    QVERIFY(near(form.pictureShown(), pictureColor(QStringLiteral("f1.jpg"))));

    // The pieces are revealed first, so the check below proves that a right password brings every
    // cover back.
    QTest::mouseDClick(form.child<QLabel *>("Label4"), Qt::LeftButton);
    QTest::mouseClick(form.child<QPushButton *>("cmdSubmit"), Qt::LeftButton);
    // The password stops the character, then shows its message through the prompter; p1.jpg
    // replaces the picture, the box is emptied, and the level stays at 1.
    QCOMPARE(form.journal, QStringList({ "stop", "message:Correct Password" }));
    QVERIFY(near(form.pictureShown(), pictureColor(QStringLiteral("p1.jpg"))));
    QCOMPARE(form.coversShown(), QStringLiteral("1111111111"));
    QCOMPARE(box->text(), QString());
    QCOMPARE(form.text("lbllevel"), QStringLiteral("1"));
}

void TestMainWindow::aPictureThatCannotBeReadIsReported()
{
    Form form;
    QVERIFY(form.startUp());
    const QString path = form.dir.filePath(QStringLiteral("p2.jpg"));
    // The first 500 bytes of p2.jpg alone do not make a readable picture; the password submitted
    // below is the one that shows p2.jpg.
    QVERIFY(PictureFixture::write(path, PictureFixture::read(path).left(500)));
    QSignalSpy failed(&form.window, &MainWindow::failed);
    QTest::keyClicks(form.child<QLineEdit *>("txtSubmit"), QStringLiteral("dravo"));
    QTest::mouseClick(form.child<QPushButton *>("cmdSubmit"), Qt::LeftButton);
    QCOMPARE(failed.size(), 1);
    // The failure message must name the file's path, so the user can tell which picture is broken.
    QVERIFY2(failed.at(0).at(0).toString().contains(path),
             qPrintable(failed.at(0).at(0).toString()));
}

void TestMainWindow::aPictureAskedForAgainIsReadAgainOnceChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("unchanged") << "";
    QTest::newRow("another picture") << "another";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("removed") << "removed";
}

void TestMainWindow::aPictureAskedForAgainIsReadAgainOnceChanged()
{
    QFETCH(QString, change);
    Form form;
    QVERIFY(form.startUp());
    const QString path = form.dir.filePath(QStringLiteral("f1.jpg"));
    // The time is read before any change, so the rewritten file can be dated 2 seconds later than
    // it.
    const QDateTime modified = QFileInfo(path).lastModified();
    if (change == QLatin1String("another"))
        QVERIFY(PictureFixture::writeJpeg(path, QSize(600, 500), pictureColor("p4.jpg")));
    else if (change == QLatin1String("cut"))
        QVERIFY(PictureFixture::write(path, PictureFixture::read(path).left(500)));
    else if (change == QLatin1String("removed"))
        QVERIFY(QFile::remove(path));
    if (QFile::exists(path) && !change.isEmpty()) {
        // Rewritten within the same instant as far as the file system can tell, it is still
        // another file; later is the usual case.
        QFile file(path);
        // setFileTime works only on an open file, hence the ReadWrite open.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified.addSecs(2), QFileDevice::FileModificationTime));
    }

    QSignalSpy failed(&form.window, &MainWindow::failed);
    // Start-up has already loaded f1.jpg; asking for it again must load what the file holds now.
    const bool loaded = form.window.loadPicture(QStringLiteral("f1.jpg"));
    // Unchanged or replaced by another picture, it loads; cut short or removed, it fails with
    // exactly one failed signal.
    QCOMPARE(loaded, change.isEmpty() || change == QLatin1String("another"));
    QCOMPARE(failed.size(), loaded ? 0 : 1);
    if (!loaded)
        QVERIFY2(failed.at(0).at(0).toString().contains(path),
                 qPrintable(failed.at(0).at(0).toString()));
    else
        QVERIFY(near(
            form.pictureShown(),
            pictureColor(change.isEmpty() ? QStringLiteral("f1.jpg") : QStringLiteral("p4.jpg"))));
}

void TestMainWindow::spokenCommandButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("calls");
    // The buttons pass their lines to the character as written, blanks and marks included; turning
    // them into words is left to the speech side.
    QTest::newRow("Command4") << "Command4"
                              << QStringList{ "speak:When I say something",
                                              "speak:You have to type it", "speak:And Press Enter",
                                              "speak:That's all" };
    QTest::newRow("Command5") << "Command5"
                              << QStringList{ "speak:I think only two guy did",
                                              "speak:The first one is Quembly ", "speak:and ...",
                                              "speak:Let me think", "speak:How could I forgot?" };
    QTest::newRow("Command6") << "Command6" << QStringList{ "stop" };
    // Command7 hands Text2's contents on whole, with its blanks and line break.
    QTest::newRow("Command7") << "Command7" << QStringList{ "speak: two\nlines " };
}

void TestMainWindow::spokenCommandButtons()
{
    QFETCH(QString, button);
    QFETCH(QStringList, calls);
    Form form;
    QVERIFY(form.startUp());
    form.child<QPlainTextEdit *>("Text2")->setPlainText(QStringLiteral(" two\nlines "));
    // None of these buttons may touch the game: question count, score and covers must all be as
    // before.
    const QStringList stateBefore = { form.text("lblQ"), form.text("lblscore"),
                                      form.coversShown() };
    QTest::mouseClick(form.window.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(form.speaker.take(), calls);
    QCOMPARE(QStringList({ form.text("lblQ"), form.text("lblscore"), form.coversShown() }),
             stateBefore);
}

void TestMainWindow::enterInTheFreeTextBoxReadsTheTextBeforeTheLineBreak()
{
    Form form;
    QVERIFY(form.startUp());
    auto *box = form.child<QPlainTextEdit *>("Text2");
    box->setFocus();
    // Return first inserts the line break and then says the text before it.
    QTest::keyClicks(box, QStringLiteral("hello"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(form.speaker.take(), QStringList({ "speak:hello" }));
    QCOMPARE(box->toPlainText(), QStringLiteral("hello\n"));
    // Keypad Enter at the end of "hello\n" says all the text before the new break, the first break
    // included; typing a letter says nothing.
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form.speaker.take(), QStringList({ "speak:hello\n" }));
    QTest::keyClicks(box, QStringLiteral("x"));
    QCOMPARE(form.speaker.take(), QStringList());
}

void TestMainWindow::enterAndSpaceClickTheFocusedButtonOnly_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("clicked"); // empty: no button

    const std::pair<Qt::Key, const char *> keys[] = { { Qt::Key_Return, "Return" },
                                                      { Qt::Key_Enter, "Enter" },
                                                      { Qt::Key_Space, "Space" } };
    // For each button, each key must click that button exactly once.
    for (const char *button :
         { "cmdBegin", "Command2", "Command4", "Command5", "Command6", "Command7", "cmdSubmit" }) {
        for (const auto &[key, keyName] : keys)
            QTest::addRow("%s, %s", button, keyName) << button << key << button;
    }
    // In the text boxes, Return and Enter must click no button; Space is left out there, since it
    // only types a blank.
    for (const char *box : { "Text1", "Text2", "txtSubmit" }) {
        for (const auto &[key, keyName] : keys) {
            if (key != Qt::Key_Space)
                QTest::addRow("%s, %s", box, keyName) << box << key << QString();
        }
    }
}

// The key is held until it repeats, as a keyboard sends it: every repeat is a release and a
// press marked as repeated; each goes to whatever has the focus by then.
static void holdKey(Qt::Key key)
{
    // Keypad Enter carries the keypad modifier as a keyboard sends it, and Return and Enter both
    // carry a carriage return as their text.
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
    auto send = [&](QEvent::Type type, bool repeated) {
        QKeyEvent event(type, key, modifiers, text, repeated);
        // Each event goes to whatever has the focus at that moment, so if the first press moves
        // the focus, the repeats land on the new control.
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    send(QEvent::KeyPress, false);
    for (int repeat = 0; repeat < 2; ++repeat) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
}

void TestMainWindow::enterAndSpaceClickTheFocusedButtonOnly()
{
    QFETCH(QString, focus);
    QFETCH(Qt::Key, key);
    QFETCH(QString, clicked);
    Form form;
    QVERIFY(form.startUp());
    QStringList clicks;
    // Every button records its own clicks, so a click on any button other than the focused one
    // shows up.
    for (QPushButton *button : form.window.findChildren<QPushButton *>()) {
        connect(button, &QPushButton::clicked, button,
                [&clicks, button] { clicks << button->objectName(); });
    }
    auto *target = form.window.findChild<QWidget *>(focus);
    target->setFocus();
    QCOMPARE(QApplication::focusWidget(), target);

    holdKey(key);
    // One click for the focused button, and none anywhere despite the repeated presses.
    QCOMPARE(clicks, clicked.isEmpty() ? QStringList() : QStringList{ clicked });
}

void TestMainWindow::aGameIsPlayedAndStartedAgainFromTheKeyboard()
{
    Form form;
    QVERIFY(form.startUp());
    auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };
    // From the answer box past Exit to Start.
    press(Qt::Key_Tab);
    // Two Tabs from the answer box reach Start past Exit, and Return clicks it.
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    QCOMPARE(form.speaker.take().mid(0, 2), QStringList({ "stop", "speak:Start" }));
    for (int question = 1; question <= 10; ++question) {
        // Types the number shown in Label2, so every answer is right whatever was drawn.
        QTest::keyClicks(QApplication::focusWidget(), form.text("Label2"));
        press(Qt::Key_Return);
    }
    QCOMPARE(form.text("lblplay"), QStringLiteral("off"));
    QCOMPARE(form.text("lblscore"), QStringLiteral("10"));
    // Once the game ends focus sits on Start, so keypad Enter starts a new game straight away.
    QCOMPARE(QApplication::focusWidget(), form.child<QWidget *>("cmdBegin"));

    form.forget();
    press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(form.speaker.take().mid(0, 2), QStringList({ "stop", "speak:Start" }));
    // The new game starts over: the game is on, the first question is asked, every cover is back
    // and focus returns to the answer box.
    QCOMPARE(form.text("lblplay"), QStringLiteral("on"));
    QCOMPARE(form.text("lblQ"), QStringLiteral("1"));
    QCOMPARE(form.coversShown(), QStringLiteral("1111111111"));
    QCOMPARE(QApplication::focusWidget(), form.child<QWidget *>("Text1"));
}

void TestMainWindow::exitEndsTheEventLoop()
{
    Form form;
    QVERIFY(form.startUp());
    QEventLoop loop;
    connect(&form.commands, &SpokenCommands::exitRequested, &loop, &QEventLoop::exit);
    // The click is queued so that it runs inside loop.exec(), after the loop has started.
    QTimer::singleShot(0, &form.window, [&] {
        QTest::mouseClick(form.child<QPushButton *>("Command2"), Qt::LeftButton);
    });
    // Only a guard against hanging the test run if the button did nothing.
    QTimer::singleShot(10000, &loop, [&] { loop.exit(99); });
    // 0 means the exit request ended the loop; the 10-second guard would return 99.
    QCOMPARE(loop.exec(), 0);
    // Exit says nothing.
    QCOMPARE(form.speaker.take(), QStringList());
}

void TestMainWindow::promptIsOneOkBoxTitledWithTheProgramName_data()
{
    QTest::addColumn<QString>("closedBy");
    QTest::newRow("OK") << "OK";
    QTest::newRow("Escape") << "Escape";
    QTest::newRow("title bar") << "title bar";
}

void TestMainWindow::promptIsOneOkBoxTitledWithTheProgramName()
{
    QFETCH(QString, closedBy);
    QWidget parent;
    MessageBoxPrompter prompter(&parent);
    QStringList seen;
    // showMessage blocks until its box closes, so this callback runs inside the box's own event
    // loop, records title, text, icon and number of buttons, then closes the box the row's way.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // With no modal box, nothing is recorded and the comparison below fails.
        if (!box)
            return;
        seen << box->windowTitle() << box->text() << QString::number(int(box->icon()))
             << QString::number(box->buttons().size());
        if (closedBy == QLatin1String("OK"))
            box->button(QMessageBox::Ok)->click();
        else if (closedBy == QLatin1String("Escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });
    // Returns only once the box is closed.
    prompter.showMessage(QStringLiteral("Correct Password"));
    // Whichever way the box is closed: titled with the program's name, the message as text, no
    // icon and a single button.
    QCOMPARE(seen,
             QStringList({ "Talvoro", "Correct Password", QString::number(int(QMessageBox::NoIcon)),
                           "1" }));
}

// QTEST_MAIN creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
