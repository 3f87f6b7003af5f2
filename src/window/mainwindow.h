// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_MAINWINDOW_H
#define TALVORO_MAINWINDOW_H

#include "drill.h"

#include <QDateTime>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

#include <array>

class PictureBox;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;
class SpokenCommands;

/**
 * @brief The game's one window: every control in place, mirroring the drill, forwarding events.
 *
 * Pictures are read from the application directory; a picture that cannot be read is reported
 * through failed(), which the program treats as fatal.
 */
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 794;
    static constexpr int ClientHeight = 575;
    static constexpr int StatusLabelCount = 11;

    MainWindow(Drill &drill, SpokenCommands &commands, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The directory picture file names are read from, ending in a separator.
    QString applicationDirectory() const;
    void setApplicationDirectory(const QString &dir);

    // Each reads the file from the application directory; false after failed() was emitted.
    bool loadBackground(const QString &fileName);
    bool loadPicture(const QString &fileName);
    QPixmap background() const;
    QPixmap picture() const;

    // Selects a level option as the player would, which runs the level's handler.
    void selectOption(int level);

    // The font every control uses unless it asks for another.
    static QFont defaultFont();

    // What the player reads or clicks, on the screen: the title bar and every control shown,
    // but not the picture, which is there to be looked at and is covered up at first anyway.
    QRegion controlsOnScreen() const;

Q_SIGNALS:
    void failed(const QString &message);
    // The window was shown, or moved while shown: its frame is now at this place on the screen.
    void placed(const QRect &frameGeometry);
    // The player closed the window.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void arrangeStacking();
    void arrangeTabOrder();
    void connectDrill();
    void connectControls();
    void mirrorSelectedLevel(int level);
    void switchTimer(bool on, int interval);
    QLabel *statusLabel(Drill::Label label) const;

    Drill &m_drill;
    SpokenCommands &m_commands;
    QString m_applicationDirectory;
    QPixmap m_background;
    // The file the picture box shows, as it was when read: asked for again unchanged, it is
    // not decoded again (start-up reads the level-1 picture right after the level did).
    QString m_picturePath;
    QDateTime m_pictureModified;
    qint64 m_pictureBytes = -1;
    bool m_mirroringSelection = false;

    QPushButton *m_cmdBegin = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QPushButton *m_command3 = nullptr;
    QPushButton *m_command4 = nullptr;
    QPushButton *m_command5 = nullptr;
    QPushButton *m_command6 = nullptr;
    QPushButton *m_command7 = nullptr;
    QPushButton *m_cmdSubmit = nullptr;
    QLineEdit *m_text1 = nullptr;
    QPlainTextEdit *m_text2 = nullptr;
    QLineEdit *m_txtSubmit = nullptr;
    std::array<QRadioButton *, Drill::LevelCount> m_options{};
    QButtonGroup *m_optionGroup = nullptr;
    PictureBox *m_picture1 = nullptr;
    std::array<QLabel *, Drill::CoverCount> m_covers{};
    QLabel *m_label3 = nullptr;
    QLabel *m_label4 = nullptr;
    QLabel *m_lblshow = nullptr;
    std::array<QLabel *, StatusLabelCount> m_statusLabels{};
    QTimer *m_timer1 = nullptr;
};

#endif
