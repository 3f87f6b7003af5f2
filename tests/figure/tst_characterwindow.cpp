// SPDX-License-Identifier: GPL-3.0-or-later
#include "animatedfigure.h"
#include "characterfile.h"
#include "characterwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace {
// A window in one colour for the character to stand on, as it stands on the game's window; it
// counts the clicks it gets, as a button would.
class PlainWindow : public QRasterWindow
{
public:
    explicit PlainWindow(const QColor &colour)
        : m_colour(colour)
    { }

    int presses = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), m_colour);
    }
    void mousePressEvent(QMouseEvent *) override { ++presses; }

private:
    QColor m_colour;
};

// Weston nested in Xvfb stops presenting new frames a moment after its last input: it goes on
// showing windows long gone and none of the new ones. A pointer move on its output makes it
// present the screen as it stands; the pointer ends in the same bottom-right corner every time,
// so that it looks the same in every shot.
// xdotool on a display (the test's own when none is named): its output, split at spaces.
QStringList xdotool(const QStringList &arguments, const QString &display = {})
{
    QProcess process;
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        process.setProcessEnvironment(env);
    }
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    return QString::fromLatin1(process.readAllStandardOutput())
        .simplified()
        .split(QLatin1Char(' '));
}

void nudgeNestedCompositor(const QString &display)
{
    const QStringList size = xdotool({ QStringLiteral("getdisplaygeometry") }, display);
    const int right = size.value(0).toInt() - 1;
    const int bottom = size.value(1).toInt() - 1;
    xdotool({ QStringLiteral("mousemove"), QString::number(right - 1), QString::number(bottom - 1),
              QStringLiteral("mousemove"), QString::number(right), QString::number(bottom) },
            display);
    QTest::qWait(200);
}

// The display whose pointer is the player's: under a nested mutter or KWin that is the outer
// display, whose input the compositor passes on to its clients (its output lies at the outer
// display's origin, at the same size, so coordinates are the same).
QString pointerDisplay()
{
    const QString desktop = qEnvironmentVariable("TALVORO_SESSION_DESKTOP");
    return desktop == QLatin1String("mutter-wayland") || desktop == QLatin1String("kwin-wayland")
        ? qEnvironmentVariable("TALVORO_SESSION_HOST_DISPLAY")
        : QString();
}

// The top-level X window the real pointer is over at global, as the display picks it for a
// click; 0 when the pointer never got there.
quint64 windowUnderPointerAt(QPoint global)
{
    xdotool(
        { QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()) },
        pointerDisplay());
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 0;
    xcb_connection_t *connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Through a compositor the move reaches this display a moment later.
    QElapsedTimer waited;
    waited.start();
    do {
        xcb_query_pointer_reply_t *reply =
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
        const bool there = reply && QPoint(reply->root_x, reply->root_y) == global;
        const quint64 child = reply ? reply->child : 0;
        std::free(reply);
        if (there)
            return child;
        QTest::qWait(20);
    } while (waited.elapsed() < 3000);
    return 0;
}

// The screen as the player sees it. Under Weston that is what the compositor draws into its own
// window on the outer display; XWayland's root window holds no composited picture.
QImage screenshot()
{
    const QString display =
        qEnvironmentVariable("TALVORO_SESSION_HOST_DISPLAY", qEnvironmentVariable("DISPLAY"));
    if (qEnvironmentVariableIsSet("TALVORO_SESSION_HOST_DISPLAY"))
        nudgeNestedCompositor(display);
    QProcess import;
    import.start(QStringLiteral("import"),
                 { QStringLiteral("-display"), display, QStringLiteral("-window"),
                   QStringLiteral("root"), QStringLiteral("png:-") });
    if (!import.waitForFinished(30000) || import.exitCode() != 0)
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

// The screen once nothing moves on it any more: windows closed before may still be fading out.
QImage settledScreenshot()
{
    QImage shot = screenshot();
    QElapsedTimer waited;
    waited.start();
    while (!shot.isNull() && waited.elapsed() < 10000) {
        QTest::qWait(300);
        QImage next = screenshot();
        if (next == shot)
            break;
        shot = std::move(next);
    }
    return shot;
}

int difference(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
        + std::abs(qBlue(a) - qBlue(b));
}

// What a screenshot shows of the character drawn at topLeft, against one taken before it came.
struct Drawn
{
    int outside = 0;        // pixels away from the art, inside the window or just round it
    int outsideChanged = 0; // ... that are not what lay there before: a box, a shadow, a trail
    int inside = 0;         // pixels well inside the art
    int insideWrong = 0;    // ... that are not the art's colour: blended, see-through
    int left = 0;           // pixels only an earlier place covered
    int leftChanged = 0;    // ... that are not what lay there before

    // A box, a shadow or a trail changes thousands of pixels; a frame redrawn nearby (Weston
    // draws an inactive window's shadow anew) a few dozen.
    bool isArt() const
    {
        return outsideChanged * 100 <= outside && insideWrong * 100 <= inside
            && leftChanged * 100 <= left;
    }
};

// Where the art is on the screen, found by its commonest colour where that colour was not
// before.
std::optional<QPoint> locate(const QImage &shot, const QImage &before, const QImage &art)
{
    constexpr int Near = 8;
    QHash<QRgb, int> counts;
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            if (qAlpha(art.pixel(x, y)) == 255)
                ++counts[art.pixel(x, y)];
        }
    }
    const QRgb body = std::max_element(counts.cbegin(), counts.cend()).key();
    QRect inArt;
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            if (qAlpha(art.pixel(x, y)) == 255 && difference(art.pixel(x, y), body) < Near)
                inArt |= QRect(x, y, 1, 1);
        }
    }
    QRect inShot;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (difference(shot.pixel(x, y), body) < Near
                && difference(before.pixel(x, y), body) >= Near)
                inShot |= QRect(x, y, 1, 1);
        }
    }
    if (inShot.isEmpty())
        return std::nullopt;
    // Partly off the screen: line up the side that is on it.
    return QPoint(inShot.left() > 0 ? inShot.left() - inArt.left() : inShot.right() - inArt.right(),
                  inShot.top() > 0 ? inShot.top() - inArt.top() : inShot.bottom() - inArt.bottom());
}

Drawn compare(const QImage &shot, const QImage &before, const QImage &art, QPoint topLeft,
              const QList<QRect> &earlier)
{
    // Antialiased and dithered edges belong to neither side: keep a few pixels off them.
    constexpr int Edge = 3;
    constexpr int Tolerance = 40;
    const auto alphaAround = [&art](QPoint p, int by, bool any) {
        for (int dy = -by; dy <= by; ++dy) {
            for (int dx = -by; dx <= by; ++dx) {
                const QPoint q = p + QPoint(dx, dy);
                const int alpha = art.rect().contains(q) ? qAlpha(art.pixel(q)) : 0;
                if (any ? alpha > 0 : alpha < 255)
                    return any;
            }
        }
        return !any;
    };
    Drawn drawn;
    const QRect window(topLeft, art.size());
    const QRect around = window.adjusted(-12, -12, 12, 12).intersected(shot.rect());
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            const QPoint at(x, y);
            const QPoint local = at - topLeft;
            const QRgb seen = shot.pixel(at);
            if (!alphaAround(local, Edge, true)) {
                ++drawn.outside;
                drawn.outsideChanged += difference(seen, before.pixel(at)) > Tolerance;
            } else if (alphaAround(local, Edge, false)) {
                ++drawn.inside;
                drawn.insideWrong += difference(seen, art.pixel(local)) > Tolerance;
            }
        }
    }
    for (const QRect &place : earlier) {
        const QRect gone = place.intersected(shot.rect());
        for (int y = gone.top(); y <= gone.bottom(); ++y) {
            for (int x = gone.left(); x <= gone.right(); ++x) {
                if (around.contains(x, y))
                    continue;
                ++drawn.left;
                drawn.leftChanged += difference(shot.pixel(x, y), before.pixel(x, y)) > Tolerance;
            }
        }
    }
    return drawn;
}
} // namespace

/** @brief The character on screen: its window, where it goes, and when it says so. */
class TestCharacterWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void createBuildsAFigureFromTheFile();
    void neverTakesTheFocus();
    void closingTheMainWindowIsClosingTheLast();
    void outlineFollowsTheArt();
    void repaintsOnlyWhenThePictureChanges();
    void appearedComesWhenTheAnimationEnds();
    void fastAppearanceIsSignalledAfterReturning();
    void haltCompletesAnAppearanceSilently();
    void firstAppearanceKeepsClearOfTheMainWindow_data();
    void firstAppearanceKeepsClearOfTheMainWindow();
    void firstPlaceFollowsTheMainWindowWhileItSettles();
    void drawnAsArtOnTheDesktop();
    void glideLandsOnTheTargetKeptOnScreen_data();
    void glideLandsOnTheTargetKeptOnScreen();
    void haltStopsAGlideWhereItIs();
    void mouthFollowsTheSpeech();
    void pressingOnTheArtDragsIt_data();
    void pressingOnTheArtDragsIt();
    void dragEndsAGlideWhereThePlayerPutsIt();
    void clicksPassWhereNothingIsDrawn();
    void realPointerDragsItAndTheGameStillLeads();

private:
    CharacterWindow *window() const { return static_cast<CharacterWindow *>(m_figure->window()); }
    void appearAtOnce();
    // A point of the current frame well inside the art, and one near the top left corner well
    // away from it, in the window's coordinates.
    QPoint onTheArt() const;
    QPoint clearOfTheArt() const;
    // Whether the screen shows the current frame at topLeft as art against the screenshot
    // taken before it came, and nothing where it stood earlier; says what it saw when not.
    enum class Seen { Art, NotArt, Nothing };
    Seen lookAtScreen(const QImage &before, QPoint topLeft, const QList<QRect> &earlier,
                      const QString &after);

    std::optional<CharacterFile> m_file;
    std::unique_ptr<AnimatedFigure> m_figure;
    qint64 m_now = 0;
};

void TestCharacterWindow::initTestCase()
{
    QString error;
    m_file = CharacterFile::read(QStringLiteral(TALVORO_SHIPPED_CHARACTER), &error);
    QVERIFY2(m_file, qPrintable(error));
}

void TestCharacterWindow::init()
{
    m_now = 1000;
    m_figure = std::make_unique<AnimatedFigure>(
        m_file->svg(), m_file->animations(), [this] { return m_now; }, 5);
}

void TestCharacterWindow::cleanup()
{
    m_figure.reset();
}

void TestCharacterWindow::appearAtOnce()
{
    QSignalSpy appeared(m_figure.get(), &Figure::appeared);
    m_figure->appear(true);
    QVERIFY(appeared.wait(5000));
}

void TestCharacterWindow::createBuildsAFigureFromTheFile()
{
    QString error;
    const std::unique_ptr<Figure> figure =
        AnimatedFigure::create(m_file->identifier(), m_file->svg(), m_file->animations(), &error);
    QVERIFY2(figure, qPrintable(error));
    QVERIFY(figure->window());
    QVERIFY(!figure->window()->isVisible());
}

void TestCharacterWindow::neverTakesTheFocus()
{
    QRasterWindow main;
    main.resize(300, 200);
    main.show();
    main.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    appearAtOnce();
    QVERIFY(window()->isVisible());
    const Qt::WindowFlags flags = window()->flags();
    QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("WindowDoesNotAcceptFocus")));
    window()->requestActivate();
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::focusWindow(), &main);
}

void TestCharacterWindow::closingTheMainWindowIsClosingTheLast()
{
    QRasterWindow main;
    main.resize(300, 200);
    main.show();
    // Closed once it is up, as a player closes it: a window destroyed while the window manager
    // is still taking it on once crashed mutter 43 (BadWindow in its ChangeWindowAttributes).
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    appearAtOnce();
    // Only a running application quits with its last window: run one.
    QTimer::singleShot(0, &main, [&main] { main.close(); });
    QTimer stuck;
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, qGuiApp, [] { QCoreApplication::exit(1); });
    stuck.start(10000);
    QCOMPARE(QGuiApplication::exec(), 0);
}

void TestCharacterWindow::outlineFollowsTheArt()
{
    appearAtOnce();
    const QRegion outline = window()->outline();
    const QRect whole(QPoint(), window()->size());
    QVERIFY(!outline.isEmpty());
    QVERIFY(outline != QRegion(whole));
    QVERIFY(!outline.contains(QPoint(0, 0)));
    QVERIFY(outline.contains(whole.center()));
    // The compositor blends the art's own transparency, a shape would only cut its edges: the
    // outline is where the pointer goes, not what is shown. Without one it is both.
    const bool composited = CharacterWindow::isComposited();
    QCOMPARE(window()->mask(), composited ? QRegion() : outline);

    // Painted at twice the pixels for a high-density screen: same outline, no transparent
    // seams inside the figure.
    const QImage sharp = window()->render(window()->frame(), 2.0);
    QCOMPARE(sharp.size(), window()->size() * 2);
    QCOMPARE(qAlpha(sharp.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(sharp.pixel(whole.center() * 2)), 255);

    // Moving changes the outline (arms up, leaning) and the mask with it.
    m_figure->glideTo(window()->position() + QPoint(-100, 0), 1000);
    QVERIFY(window()->outline() != outline);
    QCOMPARE(window()->mask(), composited ? QRegion() : window()->outline());
}

void TestCharacterWindow::repaintsOnlyWhenThePictureChanges()
{
    appearAtOnce();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QTRY_VERIFY(window()->paintCount() > 0);
    QTest::qWait(50); // let any paint already requested land
    const int painted = window()->paintCount();

    window()->setFrame(window()->frame());
    m_figure->advance();
    QTest::qWait(50);
    QCOMPARE(window()->paintCount(), painted);

    m_figure->beginSpeech({ { "aa", 500 } });
    m_figure->setSpeechPosition(100);
    QTRY_COMPARE(window()->paintCount(), painted + 1);
}

void TestCharacterWindow::appearedComesWhenTheAnimationEnds()
{
    QSignalSpy appeared(m_figure.get(), &Figure::appeared);
    m_figure->appear(false);
    QVERIFY(window()->isVisible());
    QVERIFY(window()->frame().scale < 1.0);
    m_now += m_file->animations().appearMs - 1;
    m_figure->advance();
    QCOMPARE(appeared.size(), 0);
    m_now += 1;
    m_figure->advance();
    QCOMPARE(appeared.size(), 1);
    QCOMPARE(window()->frame().scale, 1.0);
    m_now += 10000;
    m_figure->advance();
    QCoreApplication::processEvents();
    QCOMPARE(appeared.size(), 1);
}

void TestCharacterWindow::fastAppearanceIsSignalledAfterReturning()
{
    QSignalSpy appeared(m_figure.get(), &Figure::appeared);
    m_figure->appear(true);
    QCOMPARE(appeared.size(), 0);
    QCOMPARE(window()->frame().scale, 1.0);
    QTRY_COMPARE(appeared.size(), 1);
}

void TestCharacterWindow::haltCompletesAnAppearanceSilently()
{
    QSignalSpy appeared(m_figure.get(), &Figure::appeared);
    m_figure->appear(false);
    m_figure->halt();
    QCOMPARE(window()->frame().scale, 1.0);
    QCOMPARE(m_figure->animator().state(), Animator::State::Idle);
    m_now += 10000;
    m_figure->advance();
    QCoreApplication::processEvents();
    QCOMPARE(appeared.size(), 0);

    // A fast appearance halted before its signal went out stays silent too.
    init();
    QSignalSpy fast(m_figure.get(), &Figure::appeared);
    m_figure->appear(true);
    m_figure->halt();
    QCoreApplication::processEvents();
    QCOMPARE(fast.size(), 0);
}

void TestCharacterWindow::firstAppearanceKeepsClearOfTheMainWindow_data()
{
    QTest::addColumn<QRect>("avoid");
    QTest::addColumn<QRegion>("controls");
    QTest::addColumn<QString>("side");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int w = screen.width();
    const int h = screen.height();
    QTest::newRow("room on the right")
        << QRect(screen.left() + 20, screen.top() + 30, w / 2, h / 2) << QRegion() << "right";
    QTest::newRow("main window on the right")
        << QRect(screen.left() + w / 2, screen.top() + 30, w / 2 - 10, h / 2) << QRegion()
        << "left";
    QTest::newRow("full width at the top")
        << QRect(screen.left(), screen.top(), w, h / 2) << QRegion() << "below";
    QTest::newRow("full screen") << screen << QRegion() << "anywhere";
    QTest::newRow("partly off screen")
        << QRect(screen.right() - 100, screen.bottom() - 100, 400, 400) << QRegion() << "left";
    // A window larger than the screen (a small screen, a large scale): the character stands on
    // it, but where no control is. Here the only such place is far from the right-hand side.
    const QRect bigger = screen.adjusted(-10, -10, 300, 300);
    const QRegion allButAHole =
        QRegion(bigger) - QRegion(screen.left() + 40, screen.top() + h / 2, 260, 260);
    QTest::newRow("larger than the screen, one free spot")
        << bigger << allButAHole << "on no control";
    // The title bar and a column of controls on the right, as the game's window has them.
    const QRegion titleAndColumn = QRegion(bigger.left(), bigger.top(), bigger.width(), 40)
        + QRegion(screen.right() - 300, bigger.top(), 310, bigger.height());
    QTest::newRow("larger than the screen, controls on the right")
        << bigger << titleAndColumn << "on no control";
}

void TestCharacterWindow::firstAppearanceKeepsClearOfTheMainWindow()
{
    QFETCH(QRect, avoid);
    QFETCH(QRegion, controls);
    QFETCH(QString, side);
    m_figure->setAvoidRect(avoid, controls);
    appearAtOnce();
    const QRect placed = window()->geometry();
    QVERIFY2(QGuiApplication::primaryScreen()->availableGeometry().contains(placed),
             qPrintable(QDebug::toString(placed)));
    if (side == QLatin1String("anywhere"))
        return;
    if (side == QLatin1String("on no control")) {
        QVERIFY2(!controls.intersects(placed), qPrintable(QDebug::toString(placed)));
        return;
    }
    QVERIFY2(!placed.intersects(avoid), qPrintable(QDebug::toString(placed)));
    if (side == QLatin1String("right"))
        QVERIFY(placed.left() > avoid.right());
    else if (side == QLatin1String("left"))
        QVERIFY(placed.right() < avoid.left());
    else
        QVERIFY(placed.top() > avoid.bottom());
}

void TestCharacterWindow::firstPlaceFollowsTheMainWindowWhileItSettles()
{
    // Where the main window is before it is shown, then where the window manager put it: the
    // character has appeared in between.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect unplaced(screen.topLeft(), QSize(400, 300));
    const QRect placed = unplaced.translated(screen.width() / 2, 40);
    m_figure->setAvoidRect(unplaced, {});
    appearAtOnce();
    QVERIFY(!window()->geometry().intersects(unplaced));
    m_now += 200;
    m_figure->setAvoidRect(placed, {});
    QVERIFY2(!window()->geometry().intersects(placed),
             qPrintable(QDebug::toString(window()->geometry())));

    // Long settled, the player drags the main window over it: the character stays put.
    const QPoint settled = window()->position();
    m_now += 60 * 1000;
    m_figure->setAvoidRect(unplaced, {});
    QCOMPARE(window()->position(), settled);

    // A move request takes over at once.
    init();
    m_figure->setAvoidRect(unplaced, {});
    appearAtOnce();
    m_figure->glideTo(screen.center(), 0);
    m_figure->setAvoidRect(QRect(screen.center(), QSize(400, 300)), {});
    QCOMPARE(window()->position(), screen.center());
}

void TestCharacterWindow::drawnAsArtOnTheDesktop()
{
    if (qEnvironmentVariableIsEmpty("TALVORO_SESSION_DESKTOP"))
        QSKIP("Needs a test desktop: tests/session/start.sh");
    // Half on a window, half on the desktop, as the character stands beside the game.
    PlainWindow below(QColor(60, 170, 60));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    below.setGeometry(QRect(screen.topLeft() + QPoint(300, 250), QSize(500, 400)));
    below.show();
    below.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&below));
    // The compositor's fade-in, and the fading out of the windows of the tests before.
    const QImage before = settledScreenshot();
    QVERIFY(!before.isNull());
    // Where the window really is: a compositor need not tell its X11 clients.
    QRect shown;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (difference(before.pixel(x, y), qRgb(60, 170, 60)) < 12)
                shown |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY2(shown.width() > 300, qPrintable(QDebug::toString(shown)));

    // It appears (growing), glides onto the window's edge and along it (arms and lean
    // changing): every outline it had comes and goes under the compositor.
    const QSize size = window()->size();
    const QPoint onEdge = shown.left() >= size.width()
        ? shown.topLeft() + QPoint(-size.width() / 2, 80)
        : shown.topRight() + QPoint(1 - size.width() / 2, 80);
    const QPoint along = onEdge + QPoint(0, 60);
    // Played in real time, frame after frame as the game plays it, so that the compositor sees
    // each outline. Near the top left first: Weston shows an unmanaged window well off its
    // X11 place, and there it stays on the screen.
    QElapsedTimer clock;
    clock.start();
    m_figure = std::make_unique<AnimatedFigure>(
        m_file->svg(), m_file->animations(), [&clock] { return clock.elapsed(); }, 5);
    m_figure->setAvoidRect(QRect(screen.topLeft() + QPoint(size.width() + 40, 40), size), {});
    QSignalSpy appeared(m_figure.get(), &Figure::appeared);
    QSignalSpy arrived(m_figure.get(), &Figure::arrived);
    m_figure->appear(false);
    QVERIFY(appeared.wait(10000));
    // Grown from small in one place: each larger outline was drawn over the one before.
    const QRect first(window()->position(), size);
    Seen seen = lookAtScreen(before, first.topLeft(), {}, QStringLiteral("appearing"));
    QVERIFY2(seen != Seen::Nothing, "the character is nowhere on the screen");
    QCOMPARE(seen, Seen::Art);

    m_figure->glideTo(onEdge, 1200);
    QVERIFY(arrived.wait(10000));
    m_figure->glideTo(along, 1200);
    QVERIFY(arrived.wait(10000));
    QCOMPARE(window()->position(), along);
    // Weston hands the activation round when a window is raised, and draws a window's frame
    // differently once it has lost it: the one below must look as it did.
    below.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&below));
    seen = lookAtScreen(before, along, { first, QRect(onEdge, size) }, QStringLiteral("gliding"));
    QVERIFY2(seen != Seen::Nothing, "the character is nowhere on the screen");
    QCOMPARE(seen, Seen::Art);
}

TestCharacterWindow::Seen TestCharacterWindow::lookAtScreen(const QImage &before, QPoint topLeft,
                                                            const QList<QRect> &earlier,
                                                            const QString &after)
{
    // Weston puts XWayland's unmanaged windows where it likes, not where they are.
    const bool weston = qEnvironmentVariable("TALVORO_SESSION_DESKTOP") == QLatin1String("weston");
    Drawn drawn;
    QImage shot;
    std::optional<QPoint> at;
    // A compositor fades and repaints in its own time: give it a moment to show the last frame.
    // The art is taken again each time: on a slow run the figure may still be settling into
    // its rest frame after a glide.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0)
            QTest::qWait(300);
        const QImage art =
            window()->render(window()->frame(), 1.0).convertToFormat(QImage::Format_ARGB32);
        shot = screenshot();
        at = weston ? locate(shot, before, art) : topLeft;
        if (!at)
            continue;
        drawn = compare(shot, before, art, *at, earlier);
        if (drawn.isArt())
            return Seen::Art;
    }
    const QString saved =
        QDir::temp().filePath(QStringLiteral("tst_characterwindow-%1-%2.png")
                                  .arg(qEnvironmentVariable("TALVORO_SESSION_DESKTOP"), after));
    shot.save(saved);
    before.save(QString(saved).replace(QLatin1String(".png"), QLatin1String("-before.png")));
    if (!at)
        return Seen::Nothing;
    const QString seen = QStringLiteral("After %1: %2 of %3 pixels round the art changed, %4 of "
                                        "%5 in it are not the art's colour, %6 of %7 left behind "
                                        "changed (see %8)")
                             .arg(after)
                             .arg(drawn.outsideChanged)
                             .arg(drawn.outside)
                             .arg(drawn.insideWrong)
                             .arg(drawn.inside)
                             .arg(drawn.leftChanged)
                             .arg(drawn.left)
                             .arg(saved);
    qWarning("%s", qPrintable(seen));
    return Seen::NotArt;
}

void TestCharacterWindow::glideLandsOnTheTargetKeptOnScreen_data()
{
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<QPoint>("expected");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = CharacterWindow(m_file->svg()).size();
    const QPoint farthest(screen.right() + 1 - size.width(), screen.bottom() + 1 - size.height());
    QTest::newRow("on screen") << screen.topLeft() + QPoint(40, 300)
                               << screen.topLeft() + QPoint(40, 300);
    QTest::newRow("top left corner") << screen.topLeft() << screen.topLeft();
    QTest::newRow("past the bottom right") << screen.bottomRight() + QPoint(500, 900) << farthest;
    QTest::newRow("right edge, partly off") << QPoint(screen.right() - 10, screen.top() + 50)
                                            << QPoint(farthest.x(), screen.top() + 50);
    QTest::newRow("negative") << QPoint(-300, -4000) << screen.topLeft();
}

void TestCharacterWindow::glideLandsOnTheTargetKeptOnScreen()
{
    QFETCH(QPoint, target);
    QFETCH(QPoint, expected);
    appearAtOnce();
    m_figure->glideTo(QGuiApplication::primaryScreen()->availableGeometry().center(), 0);
    QSignalSpy arrived(m_figure.get(), &Figure::arrived);
    QVERIFY(arrived.wait(5000));
    const QPoint start = window()->position();

    m_figure->glideTo(target, 1000);
    QCOMPARE(m_figure->animator().state(), Animator::State::Moving);
    m_now += 500;
    m_figure->advance();
    const QPoint halfway = window()->position();
    QVERIFY2(QRect(start, expected).normalized().contains(halfway),
             qPrintable(QDebug::toString(halfway)));
    QVERIFY(halfway != start && halfway != expected);
    QCOMPARE(arrived.size(), 1);

    m_now += 500;
    m_figure->advance();
    QCOMPARE(window()->position(), expected);
    QCOMPARE(arrived.size(), 2);
    QCOMPARE(m_figure->animator().state(), Animator::State::Idle);
    QCOMPARE(window()->frame().elements.value(0), m_file->animations().body);
}

void TestCharacterWindow::haltStopsAGlideWhereItIs()
{
    appearAtOnce();
    QSignalSpy arrived(m_figure.get(), &Figure::arrived);
    const QPoint start = window()->position();
    m_figure->glideTo(start + QPoint(-300, 200), 2000);
    m_now += 700;
    m_figure->advance();
    const QPoint stopped = window()->position();
    QVERIFY(stopped != start);
    m_figure->halt();
    QCOMPARE(m_figure->animator().state(), Animator::State::Idle);
    m_now += 5000;
    m_figure->advance();
    QCoreApplication::processEvents();
    QCOMPARE(window()->position(), stopped);
    QCOMPARE(arrived.size(), 0);

    // A move after the halt plays as usual.
    m_figure->glideTo(start, 100);
    m_now += 100;
    m_figure->advance();
    QCOMPARE(window()->position(), start);
    QCOMPARE(arrived.size(), 1);

    // Halted when its time is up but before the timer saw it: dropped all the same.
    m_figure->glideTo(stopped, 100);
    m_now += 150;
    m_figure->halt();
    m_figure->advance(); // the timer's turn
    QCoreApplication::processEvents();
    QCOMPARE(arrived.size(), 1);
}

void TestCharacterWindow::mouthFollowsTheSpeech()
{
    appearAtOnce();
    const CharacterAnimations a = m_file->animations();
    m_figure->beginSpeech({ { "pau", 100 }, { "ow", 300 }, { "pau", 400 } });
    m_figure->setSpeechPosition(150);
    QVERIFY(window()->frame().elements.contains(QStringLiteral("mouth_round")));
    m_figure->setSpeechPosition(350);
    QVERIFY(window()->frame().elements.contains(a.mouthClosed));
    m_figure->setSpeechPosition(150);
    m_figure->halt();
    QVERIFY(window()->frame().elements.contains(a.mouthClosed));
}

QPoint TestCharacterWindow::onTheArt() const
{
    const QRegion inner = window()->outline().intersected(
        QRect(QPoint(), window()->size()).adjusted(40, 40, -40, -40));
    return inner.isEmpty() ? QPoint() : inner.boundingRect().center();
}

QPoint TestCharacterWindow::clearOfTheArt() const
{
    const QRegion outline = window()->outline();
    for (int d = 4; d < 60; ++d) {
        const QRect around(d - 4, d - 4, 9, 9);
        if (!outline.intersects(around))
            return QPoint(d, d);
    }
    return QPoint();
}

void TestCharacterWindow::pressingOnTheArtDragsIt_data()
{
    QTest::addColumn<bool>("onArt");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QString>("lands");
    QTest::newRow("dragged from the art") << true << QPoint(180, 120) << "moved by as much";
    QTest::newRow("dragged back and down") << true << QPoint(-150, 90) << "moved by as much";
    // It starts beside a window at the top left.
    QTest::newRow("dragged past the screen's edges")
        << true << QPoint(-5000, -5000) << "in the screen's corner";
    QTest::newRow("pressed and released") << true << QPoint() << "where it was";
    QTest::newRow("a tremble while clicking") << true << QPoint(2, 1) << "where it was";
    QTest::newRow("dragged from a transparent corner")
        << false << QPoint(180, 120) << "where it was";
}

void TestCharacterWindow::pressingOnTheArtDragsIt()
{
    QFETCH(bool, onArt);
    QFETCH(QPoint, by);
    QFETCH(QString, lands);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect main(screen.topLeft() + QPoint(20, 20), QSize(300, 200));
    m_figure->setAvoidRect(main, {});
    appearAtOnce();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    const QPoint start = window()->position();
    const QPoint at = onArt ? onTheArt() : clearOfTheArt();
    QVERIFY(!at.isNull());
    QSignalSpy arrived(m_figure.get(), &Figure::arrived);

    QTest::mousePress(window(), Qt::LeftButton, {}, at);
    if (!by.isNull())
        QTest::mouseMove(window(), at + by);
    const QPoint released = window()->position();
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
    const bool drags = lands != QLatin1String("where it was");
    if (lands == QLatin1String("in the screen's corner"))
        QCOMPARE(released, screen.topLeft());
    else
        QCOMPARE(released, drags ? start + by : start);
    QCOMPARE(window()->position(), released);

    // The main window settling a moment later: a character the player put somewhere stays
    // there, one left alone still follows it.
    m_now += 200;
    const QRect settled = main.translated(0, 150);
    m_figure->setAvoidRect(settled, {});
    if (drags)
        QCOMPARE(window()->position(), released);
    else
        QVERIFY(window()->position() != start && !window()->geometry().intersects(settled));

    // The game's next move takes it where the game asks, dragged or not.
    const QPoint target = screen.center();
    m_figure->glideTo(target, 0);
    QVERIFY(arrived.wait(5000));
    QCOMPARE(window()->position(), target);
}

void TestCharacterWindow::dragEndsAGlideWhereThePlayerPutsIt()
{
    appearAtOnce();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QSignalSpy arrived(m_figure.get(), &Figure::arrived);
    const QPoint start = window()->position();
    m_figure->glideTo(start + QPoint(-300, 200), 2000);
    m_now += 700;
    m_figure->advance();
    const QPoint at = onTheArt();
    QVERIFY(!at.isNull());
    const QPoint grabbed = window()->position();
    QTest::mousePress(window(), Qt::LeftButton, {}, at);
    QTest::mouseMove(window(), at + QPoint(100, 50));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
    const QPoint put = grabbed + QPoint(100, 50);
    QCOMPARE(window()->position(), put);

    // The game, waiting for the end of its move, hears of it; the glide moves it no further.
    QTRY_COMPARE(arrived.size(), 1);
    m_now += 5000;
    m_figure->advance();
    QCOMPARE(window()->position(), put);
    QCOMPARE(m_figure->animator().state(), Animator::State::Idle);
}

// Why a test that needs the real pointer of an X11 display cannot run here, if it cannot: what
// a click hits is the display's (and the compositor's) choice, not the application's.
static const char *noRealX11Pointer()
{
    if (qEnvironmentVariableIsEmpty("TALVORO_SESSION_DESKTOP"))
        return "Needs a test desktop: tests/session/start.sh";
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return "Needs an X11 display";
    if (qEnvironmentVariableIsSet("TALVORO_SESSION_HOST_DISPLAY") && pointerDisplay().isEmpty())
        return "Weston shows XWayland's unmanaged windows away from their X11 place: a pointer "
               "at their place would miss them";
    return nullptr;
}

void TestCharacterWindow::clicksPassWhereNothingIsDrawn()
{
    if (const char *why = noRealX11Pointer())
        QSKIP(why);
    // A button the character's transparent corner overlaps.
    PlainWindow button(QColor(200, 60, 60));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    button.setGeometry(QRect(screen.topLeft() + QPoint(300, 250), QSize(200, 120)));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Where the window manager put it, frame and all.
    QTest::qWait(300);
    const QPoint buttonCentre = button.mapToGlobal(QPoint(100, 60));

    appearAtOnce();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    const QPoint corner = clearOfTheArt();
    const QPoint art = onTheArt();
    QVERIFY(!corner.isNull() && !art.isNull());
    QSignalSpy arrived(m_figure.get(), &Figure::arrived);
    m_figure->glideTo(buttonCentre - corner, 0);
    QVERIFY(arrived.wait(5000));
    const QPoint place = window()->position();
    QCOMPARE(place, buttonCentre - corner);
    QTest::qWait(300);

    const auto character = quint64(window()->winId());
    QVERIFY2(windowUnderPointerAt(place + corner) != character,
             "the character's transparent corner takes the pointer");
    xdotool({ QStringLiteral("click"), QStringLiteral("1") }, pointerDisplay());
    QTRY_COMPARE(button.presses, 1);

    // The art itself is the character's: a click there reaches nothing below, moves nothing.
    QCOMPARE(windowUnderPointerAt(place + art), character);
    xdotool({ QStringLiteral("click"), QStringLiteral("1") }, pointerDisplay());
    QTest::qWait(300);
    QCOMPARE(button.presses, 1);
    QCOMPARE(window()->position(), place);
}

void TestCharacterWindow::realPointerDragsItAndTheGameStillLeads()
{
    if (const char *why = noRealX11Pointer())
        QSKIP(why);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    m_figure->setAvoidRect(QRect(screen.topLeft() + QPoint(20, 20), QSize(300, 200)), {});
    appearAtOnce();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QTest::qWait(300);
    const QPoint start = window()->position();
    const QPoint grip = start + onTheArt();
    const QPoint by(180, 120);
    QCOMPARE(windowUnderPointerAt(grip), quint64(window()->winId()));
    // In steps, as a hand moves, then the rest of the way.
    const QPoint step = grip + by / 3;
    xdotool({ QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
              QString::number(step.x()), QString::number(step.y()), QStringLiteral("sleep"),
              QStringLiteral("0.1"), QStringLiteral("mousemove"),
              QString::number(grip.x() + by.x()), QString::number(grip.y() + by.y()),
              QStringLiteral("sleep"), QStringLiteral("0.1"), QStringLiteral("mouseup"),
              QStringLiteral("1") });
    QTRY_COMPARE(window()->position(), start + by);

    // The game's next move still takes it where the game asks.
    QSignalSpy arrived(m_figure.get(), &Figure::arrived);
    const QPoint target = screen.topLeft() + QPoint(60, 300);
    m_figure->glideTo(target, 0);
    QVERIFY(arrived.wait(5000));
    QCOMPARE(window()->position(), target);
}

QTEST_MAIN(TestCharacterWindow)
#include "tst_characterwindow.moc"
