// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow.h"

#include "commandbutton.h"
#include "leveloption.h"
#include "levels.h"
#include "picturebox.h"
#include "picturefile.h"
#include "spokencommands.h"
#include "statuslabel.h"
#include "talvoroicon.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QMoveEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

// The window is laid out in twips, 15 to a pixel.
static QRect twips(int left, int top, int width, int height)
{
    // Integer division truncates: twips(8400, 4440, 735, 375) gives x 560, y 296, 49 wide and 25
    // high.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The family the design asks for by name; substituteDesignFamily maps it to an installed face.
static const QString DesignFamily = QStringLiteral("MS Sans Serif");

// The design's fonts are asked for by their name; the closest installed sans face stands in.
static void substituteDesignFamily()
{
    if (!QFont::substitutes(DesignFamily).isEmpty())
        return;
    QStringList standIns;
    const QStringList installed = QFontDatabase::families();
    // Listed in order of preference, and only those that are installed; with neither, the name is
    // left to Qt's own font matching.
    for (const QString &family :
         { QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans") }) {
        if (installed.contains(family))
            standIns << family;
    }
    if (!standIns.isEmpty())
        QFont::insertSubstitutions(DesignFamily, standIns);
}

static QFont designFont(qreal points, bool bold = false)
{
    QFont font(DesignFamily);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont MainWindow::defaultFont()
{
    // Small enough that the longest level text fits its 209 pixels beside the round indicator.
    return designFont(7.5);
}

static void setTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    // Copies the palette so that only the one role changes.
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

static void setBackgroundColor(QWidget *widget, const QColor &color)
{
    // Both the Window and Button roles are set, so that plain widgets and buttons both show the
    // colour; auto-fill is what makes a child widget paint its Window colour at all.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    palette.setColor(QPalette::Button, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The steps run in this order because stacking, Tab order and the connections all look up the
// controls that buildControls has just made, and substituteDesignFamily has to come before any
// design font is made.
MainWindow::MainWindow(Drill &drill, SpokenCommands &commands, QWidget *parent)
    : QWidget(parent)
    , m_drill(drill)
    , m_commands(commands)
{
    substituteDesignFamily();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Talvoro"));
    setWindowIcon(talvoroIcon());
    setFont(defaultFont());
    // The fixed size, together with the disabled maximize button, keeps the twip layout exact.
    setFixedSize(ClientWidth, ClientHeight);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    buildControls();
    arrangeStacking();
    arrangeTabOrder();
    connectControls();
    connectDrill();
    // The answer box has the focus when the window first appears.
    m_text1->setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    // One row per button; member points at the field that receives the new button.
    struct ButtonRow
    {
        QPushButton **member;
        const char *name;
        const char *text;
        QRect place;
        bool shown;
        const char *accessibleName;
    };
    const ButtonRow buttons[] = {
        { &m_cmdBegin, "cmdBegin", "STart", twips(8400, 4440, 735, 375), true, "Start" },
        { &m_command1, "Command1", "BEGIN", twips(10440, 3720, 735, 375), false, "" },
        { &m_command2, "Command2", "ExiT", twips(10920, 7560, 855, 495), true, "Exit" },
        { &m_command3, "Command3", "OK", twips(10560, 4920, 495, 495), false, "" },
        { &m_command4, "Command4", "HoW tO pLAy", twips(9720, 240, 1335, 375), true,
          "How to play" },
        { &m_command5, "Command5", "ABout!", twips(11040, 240, 735, 375), true, "About" },
        { &m_command6, "Command6", "SHuT Up!", twips(9120, 4440, 1095, 375), true, "Shut up" },
        { &m_command7, "Command7", "ReAd It", twips(8400, 7560, 1215, 375), true, "Read it" },
        { &m_cmdSubmit, "cmdSubmit", "SubMiT", twips(4680, 7680, 735, 495), true,
          "Submit password" },
    };
    for (const ButtonRow &row : buttons) {
        auto *button = new CommandButton(QString::fromLatin1(row.text), this);
        button->setObjectName(QString::fromLatin1(row.name));
        button->setGeometry(row.place);
        // Hidden buttons get no accessible name and no focus, so Tab never reaches them;
        // connectControls still connects their clicks.
        if (row.shown) {
            button->setAccessibleName(QString::fromLatin1(row.accessibleName));
        } else {
            button->setVisible(false);
            button->setFocusPolicy(Qt::NoFocus);
        }
        *row.member = button;
    }

    m_text1 = new QLineEdit(this);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(twips(8400, 4920, 1860, 435));
    m_text1->setFont(designFont(12, true));
    m_text1->setAccessibleName(QStringLiteral("Answer"));

    m_text2 = new QPlainTextEdit(this);
    m_text2->setObjectName(QStringLiteral("Text2"));
    m_text2->setGeometry(twips(8400, 5880, 3255, 1575));
    m_text2->setFont(designFont(12));
    // Long lines scroll sideways instead of wrapping.
    m_text2->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the box instead of typing a tab, so the box keeps its place in the Tab order.
    m_text2->setTabChangesFocus(true);
    m_text2->setAccessibleName(QStringLiteral("Text to read aloud"));

    m_txtSubmit = new QLineEdit(this);
    m_txtSubmit->setObjectName(QStringLiteral("txtSubmit"));
    m_txtSubmit->setGeometry(twips(2760, 7680, 1695, 480));
    m_txtSubmit->setFont(designFont(14.25));
    m_txtSubmit->setAccessibleName(QStringLiteral("Password"));

    // One colour per level, kept with the rest of the look: the game library knows no QtGui.
    const QColor optionBackgrounds[Drill::LevelCount] = {
        QColor(192, 192, 255), QColor(192, 192, 255), QColor(128, 128, 255),
        QColor(255, 192, 255), QColor(255, 128, 255), QColor(192, 0, 192),
    };
    m_optionGroup = new QButtonGroup(this);
    m_optionGroup->setExclusive(true);
    // Only level 1 starts enabled; the drill enables the others through optionEnabledChanged. The
    // group id is the level number, 1 to LevelCount, which idToggled hands to selectLevel.
    for (int i = 0; i < Drill::LevelCount; ++i) {
        auto *option = new LevelOption(Levels::find(i + 1)->caption, this);
        option->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        // The options sit 480 twips (32 pixels) apart, starting at 840.
        option->setGeometry(twips(8400, 840 + 480 * i, 3135, 375));
        setBackgroundColor(option, optionBackgrounds[i]);
        option->setEnabled(i == 0);
        m_optionGroup->addButton(option, i + 1);
        m_options[i] = option;
    }

    m_picture1 = new PictureBox(this);
    m_picture1->setObjectName(QStringLiteral("Picture1"));
    m_picture1->setGeometry(twips(360, 240, 7815, 6735));
    // StrongFocus makes the picture a Tab stop of its own.
    m_picture1->setFocusPolicy(Qt::StrongFocus);
    m_picture1->setAccessibleName(QStringLiteral("Picture"));

    const QRect coverPlaces[Drill::CoverCount] = {
        twips(0, 0, 1575, 975),       twips(6240, 0, 1575, 975),     twips(6240, 5400, 1575, 2535),
        twips(0, 5400, 1575, 2535),   twips(6240, 960, 1815, 4455),  twips(1560, 0, 4695, 975),
        twips(0, 960, 1575, 4455),    twips(1560, 5400, 4695, 2295), twips(4920, 960, 1335, 4455),
        twips(1560, 960, 3375, 4455),
    };
    // Covers are children of the picture's interior, so their places are in its coordinates; cover
    // number i+1 sits at index i, which is where coverVisibleChanged looks for it.
    for (int i = 0; i < Drill::CoverCount; ++i) {
        auto *cover = new QLabel(QString::number(i + 1), m_picture1->interior());
        cover->setObjectName(QStringLiteral("cover%1").arg(i + 1));
        cover->setGeometry(coverPlaces[i]);
        cover->setAlignment(Qt::AlignCenter);
        cover->setFont(designFont(24));
        setTextColor(cover, QPalette::WindowText, QColor(255, 192, 128));
        // Black in the standard scheme: the first piece takes the window-text colour, the
        // others the button-text colour.
        const QPalette scheme = palette();
        // The colours come from the window's palette, not from the cover's own.
        setBackgroundColor(cover,
                           scheme.color(i == 0 ? QPalette::WindowText : QPalette::ButtonText));
        m_covers[i] = cover;
    }

    m_label3 = new QLabel(QStringLiteral("SCORE"), this);
    m_label3->setObjectName(QStringLiteral("Label3"));
    m_label3->setGeometry(twips(8280, 240, 975, 375));
    m_label3->setFont(designFont(9.75, true));
    m_label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextColor(m_label3, QPalette::WindowText, QColor(0, 0, 0));

    m_label4 = new QLabel(QStringLiteral("PasswoRd Here"), this);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_label4->setGeometry(twips(2520, 7200, 2295, 495));
    m_label4->setFont(designFont(14.25));
    m_label4->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label takes the window's highlighted-text colour.
    setTextColor(m_label4, QPalette::WindowText, palette().color(QPalette::HighlightedText));

    m_lblshow = new QLabel(this);
    m_lblshow->setObjectName(QStringLiteral("lblshow"));
    // A 9 by 9 pixel spot in the corner; a double click on it or on Label4 reveals everything (see
    // eventFilter).
    m_lblshow->setGeometry(twips(0, 8520, 135, 135));

    struct StatusRow
    {
        Drill::Label label;
        QRect place;
    };
    const StatusRow statusRows[] = {
        { Drill::Label::lblQ, twips(10560, 4440, 375, 375) },
        { Drill::Label::lbllevel, twips(8280, 5400, 495, 375) },
        { Drill::Label::lblplay, twips(8280, 3840, 495, 375) },
        { Drill::Label::lblcheck, twips(9000, 3720, 735, 615) },
        { Drill::Label::Label1, twips(11040, 4440, 615, 255) },
        { Drill::Label::Label2, twips(11040, 4800, 615, 255) },
        { Drill::Label::lbl1, twips(10800, 5520, 135, 255) },
        { Drill::Label::lbl2, twips(10560, 5520, 135, 255) },
        { Drill::Label::lbl3, twips(10320, 5520, 135, 255) },
        { Drill::Label::lbl4, twips(10080, 5520, 135, 255) },
        { Drill::Label::lblscore, twips(9360, 240, 255, 375) },
    };
    // Each label's object name is its enumerator's name, and arrangeStacking looks labels up by
    // those names, so the two must stay in step.
    const QMetaEnum labelNames = QMetaEnum::fromType<Drill::Label>();
    for (const StatusRow &row : statusRows) {
        QLabel *label;
        // The score is a plain grey label with an accessible name; every other status label is a
        // StatusLabel.
        if (row.label == Drill::Label::lblscore) {
            label = new QLabel(Drill::initialText(row.label), this);
            setTextColor(label, QPalette::WindowText, QColor(192, 192, 192));
            label->setAccessibleName(QStringLiteral("Score"));
        } else {
            label = new StatusLabel(Drill::initialText(row.label), this);
        }
        label->setObjectName(QString::fromLatin1(labelNames.valueToKey(int(row.label))));
        label->setGeometry(row.place);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Stored at the enumerator's value, where statusLabel reads it back.
        m_statusLabels[std::size_t(row.label)] = label;
    }

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    // PreciseTimer keeps each countdown close to its interval.
    m_timer1->setTimerType(Qt::PreciseTimer);
    // The drill switches it on for one countdown at a time.
    m_timer1->setSingleShot(true);
    // DesignInterval holds only until switchTimer sets a countdown's own interval.
    m_timer1->setInterval(Drill::DesignInterval);
}

void MainWindow::arrangeStacking()
{
    // From the top down; labels lie beneath everything else, as if painted on the window.
    static const char *const fromTop[] = {
        "cmdSubmit", "txtSubmit", "Command7", "Text2",    "Option6",  "Option5", "Option4",
        "Option2",   "Option1",   "Command6", "Command5", "Command4", "Option3", "cmdBegin",
        "Command3",  "Command2",  "Command1", "Text1",    "Picture1", "Label4",  "lbllevel",
        "lblshow",   "lblplay",   "lblcheck", "lblQ",     "lblscore", "Label3",  "Label2",
        "lbl4",      "lbl1",      "lbl2",     "lbl3",     "Label1",
    };
    // Each raise puts a widget on top, so raising from the end of the list upward leaves the first
    // name topmost. Only direct children are searched, and every name has to be found.
    for (auto it = std::rbegin(fromTop); it != std::rend(fromTop); ++it)
        findChild<QWidget *>(QString::fromLatin1(*it), Qt::FindDirectChildrenOnly)->raise();

    // The covers are not direct children of the window, so they are stacked within the picture
    // here; cover 10 ends on top.
    static const int coversFromTop[] = { 10, 6, 8, 9, 7, 3, 5, 4, 2, 1 };
    for (auto it = std::rbegin(coversFromTop); it != std::rend(coversFromTop); ++it)
        m_covers[std::size_t(*it - 1)]->raise();
}

void MainWindow::arrangeTabOrder()
{
    const QList<QWidget *> order = {
        m_text1,      m_command2, m_cmdBegin,   m_options[2], m_picture1,   m_command4,
        m_command5,   m_command6, m_options[0], m_options[1], m_options[3], m_options[4],
        m_options[5], m_text2,    m_command7,   m_txtSubmit,  m_cmdSubmit,
    };
    // Each pair links one control to the next; the hidden buttons are left out, and level 3 comes
    // right after the start button.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainWindow::connectControls()
{
    connect(m_cmdBegin, &QPushButton::clicked, &m_drill, &Drill::start);
    connect(m_command1, &QPushButton::clicked, &m_drill, &Drill::askQuestion);
    connect(m_command3, &QPushButton::clicked, &m_drill, &Drill::checkAnswer);
    connect(m_cmdSubmit, &QPushButton::clicked, &m_drill, &Drill::submitPassword);
    connect(m_text1, &QLineEdit::textChanged, &m_drill, &Drill::setAnswer);
    connect(m_txtSubmit, &QLineEdit::textChanged, &m_drill, &Drill::setPassword);
    connect(m_timer1, &QTimer::timeout, &m_drill, &Drill::timerExpired);
    // idToggled also fires for the button that loses its check, so only a check counts; while
    // mirrorSelectedLevel sets a check for the drill, the drill is not told about it again.
    connect(m_optionGroup, &QButtonGroup::idToggled, this, [this](int level, bool checked) {
        if (checked && !m_mirroringSelection)
            m_drill.selectLevel(level);
    });

    connect(m_command2, &QPushButton::clicked, &m_commands, &SpokenCommands::exit);
    connect(m_command4, &QPushButton::clicked, &m_commands, &SpokenCommands::howToPlay);
    connect(m_command5, &QPushButton::clicked, &m_commands, &SpokenCommands::about);
    connect(m_command6, &QPushButton::clicked, &m_commands, &SpokenCommands::shutUp);
    // The text is read at the moment of the click.
    connect(m_command7, &QPushButton::clicked, this,
            [this] { m_commands.readAloud(m_text2->toPlainText()); });

    // The filters handle keys in both text boxes and double clicks on the two labels.
    m_text1->installEventFilter(this);
    m_text2->installEventFilter(this);
    m_label4->installEventFilter(this);
    m_lblshow->installEventFilter(this);
}

void MainWindow::connectDrill()
{
    connect(&m_drill, &Drill::textChanged, this,
            [this](Drill::Label label, const QString &text) { statusLabel(label)->setText(text); });
    connect(&m_drill, &Drill::coverVisibleChanged, this, [this](int cover, bool visible) {
        // Cover and level numbers from the drill are 1-based.
        m_covers.at(std::size_t(cover - 1))->setVisible(visible);
    });
    connect(&m_drill, &Drill::optionEnabledChanged, this, [this](int level, bool enabled) {
        m_options.at(std::size_t(level - 1))->setEnabled(enabled);
    });
    connect(&m_drill, &Drill::selectedLevelChanged, this, &MainWindow::mirrorSelectedLevel);
    // Only a real change is written back, so when the drill echoes the player's own typing, the
    // box and its cursor are left alone.
    connect(&m_drill, &Drill::answerChanged, this, [this](const QString &text) {
        if (m_text1->text() != text)
            m_text1->setText(text);
    });
    connect(&m_drill, &Drill::passwordChanged, this, [this](const QString &text) {
        if (m_txtSubmit->text() != text)
            m_txtSubmit->setText(text);
    });
    connect(&m_drill, &Drill::timerSwitched, this, &MainWindow::switchTimer);
    connect(&m_drill, &Drill::pictureRequested, this,
            [this](const QString &fileName) { loadPicture(fileName); });
    // Any target other than Text1 puts the focus on the start button.
    connect(&m_drill, &Drill::focusRequested, this, [this](Drill::FocusTarget target) {
        (target == Drill::FocusTarget::Text1 ? static_cast<QWidget *>(m_text1) : m_cmdBegin)
            ->setFocus(Qt::OtherFocusReason);
    });
}

QLabel *MainWindow::statusLabel(Drill::Label label) const
{
    return m_statusLabels.at(std::size_t(label));
}

void MainWindow::mirrorSelectedLevel(int level)
{
    // The flag is held across both branches, since setChecked emits idToggled at once.
    m_mirroringSelection = true;
    // A level outside 1..LevelCount clears the selection.
    if (level >= 1 && level <= Drill::LevelCount) {
        m_options[std::size_t(level - 1)]->setChecked(true);
    } else if (QAbstractButton *checked = m_optionGroup->checkedButton()) {
        // An exclusive group will not let its last checked button go.
        m_optionGroup->setExclusive(false);
        checked->setChecked(false);
        m_optionGroup->setExclusive(true);
    }
    m_mirroringSelection = false;
}

void MainWindow::switchTimer(bool on, int interval)
{
    if (on) {
        // A fresh countdown each time, also when one is running.
        m_timer1->setInterval(interval);
        // start restarts a running timer, so each call gives a full countdown.
        m_timer1->start();
    } else {
        m_timer1->stop();
    }
}

QString MainWindow::applicationDirectory() const
{
    return m_applicationDirectory;
}

void MainWindow::setApplicationDirectory(const QString &dir)
{
    // The directory is put directly in front of file names, so it must end in a separator, as
    // applicationDirectory() gives.
    m_applicationDirectory = dir;
}

bool MainWindow::loadBackground(const QString &fileName)
{
    QString error;
    // On failure the old background stays, and failed carries PictureFile's message.
    QImage image = PictureFile::read(m_applicationDirectory + fileName, size(), &error);
    if (image.isNull()) {
        Q_EMIT failed(error);
        return false;
    }
    m_background = QPixmap::fromImage(std::move(image));
    // update only schedules a repaint; paintEvent then draws the new pixmap.
    update();
    return true;
}

bool MainWindow::loadPicture(const QString &fileName)
{
    const QString path = m_applicationDirectory + fileName;
    const QFileInfo file(path);
    // The same file with an unchanged time and size is not read again; a file that has since been
    // removed fails exists, so it is read and the failure is reported.
    if (path == m_picturePath && file.exists() && file.lastModified() == m_pictureModified
        && file.size() == m_pictureBytes)
        return true;
    QString error;
    QImage image = PictureFile::read(path, m_picture1->contentsRect().size(), &error);
    if (image.isNull()) {
        // Forgetting the path makes the next request read the file again; the picture already on
        // show stays.
        m_picturePath.clear();
        Q_EMIT failed(error);
        return false;
    }
    m_picture1->setPicture(QPixmap::fromImage(std::move(image)));
    m_picturePath = path;
    m_pictureModified = file.lastModified();
    m_pictureBytes = file.size();
    return true;
}

QPixmap MainWindow::background() const
{
    return m_background;
}

QPixmap MainWindow::picture() const
{
    return m_picture1->picture();
}

void MainWindow::selectOption(int level)
{
    // level is 1-based; checking the option goes through idToggled, so the drill selects that
    // level too.
    m_options.at(std::size_t(level - 1))->setChecked(true);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Every handler here lets the control go on to handle the event as usual.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (watched == m_text1) {
            // Every key pressed in the answer box is reported to the drill before the box handles
            // it.
            m_drill.answerKeyPressed(key);
        } else if (watched == m_text2 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            // Read before the key's line break reaches the box.
            m_commands.readAloud(m_text2->toPlainText());
        }
    } else if (event->type() == QEvent::MouseButtonDblClick
               && (watched == m_label4 || watched == m_lblshow)) {
        m_drill.revealAll();
    }
    // The base filter lets the event through, so the control still receives it.
    return QWidget::eventFilter(watched, event);
}

void MainWindow::paintEvent(QPaintEvent *)
{
    // Without a background nothing is drawn over the window's own.
    if (m_background.isNull())
        return;
    QPainter painter(this);
    // Drawn at its own size from the corner, with no scaling.
    painter.drawPixmap(0, 0, m_background);
}

QRegion MainWindow::controlsOnScreen() const
{
    const QRect frame = frameGeometry();
    // A region in screen coordinates. It starts with the frame strip above the client area: with
    // the frame at top 100 and the client area at 130, that is rows 100 to 129.
    QRegion controls(QRect(frame.topLeft(), QPoint(frame.right(), geometry().top() - 1)));
    for (const QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // The picture box, and the covers inside it, are left out; isVisibleTo counts controls
        // that will show even while the window itself is hidden.
        if (child != m_picture1 && child->isVisibleTo(this))
            controls += QRect(child->mapToGlobal(QPoint()), child->size());
    }
    return controls;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Reports where the window now is, frame included.
    Q_EMIT placed(frameGeometry());
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moves made before the window is shown are left to showEvent.
    if (isVisible())
        Q_EMIT placed(frameGeometry());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // closed is emitted only when the close goes ahead.
    if (event->isAccepted())
        Q_EMIT closed();
}
