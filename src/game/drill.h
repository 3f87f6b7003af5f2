// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_DRILL_H
#define TALVORO_DRILL_H

#include "levels.h"

#include <QObject>
#include <QString>

#include <array>

class Prompter;
class RandomSource;
class Speaker;

/**
 * @brief The number drill: the game's whole state, kept as texts, and every handler of the game.
 *
 * The state is what the window shows (or hides) in its status labels, cover pieces, level
 * options, answer timer, text boxes and picture box; the window mirrors it through the signals
 * and forwards the player's events to the handlers. Handlers run one another directly and
 * synchronously, and never wait for speech.
 */
class Drill : public QObject
{
    Q_OBJECT
public:
    /** The status labels, named as the window's controls. */
    enum class Label {
        lblplay,
        lblQ,
        lblscore,
        lbllevel,
        lblcheck,
        lbl1,
        lbl2,
        lbl3,
        lbl4,
        Label1,
        Label2,
    };
    Q_ENUM(Label)

    /** Controls the drill moves the keyboard focus to. */
    enum class FocusTarget { Text1, cmdBegin };
    Q_ENUM(FocusTarget)

    static constexpr int CoverCount = 10;
    static constexpr int LevelCount = Levels::Count;
    static constexpr int DesignInterval = 6500;
    static constexpr int FirstQuestionInterval = 9500;
    static constexpr int LaterQuestionInterval = 6500;

    Drill(Speaker &speaker, RandomSource &random, Prompter &prompter, QObject *parent = nullptr);
    ~Drill() override;

    // The label's text when the window is created ("off", "0", "Label1", ...).
    static QString initialText(Label label);

    QString text(Label label) const;
    bool isCoverVisible(int cover) const;  // 1 to 10
    bool isOptionEnabled(int level) const; // 1 to 6
    int selectedLevel() const;             // 1 to 6, or 0 while no option is on
    bool isTimerOn() const;
    int timerInterval() const;
    QString answer() const;      // the text of Text1
    QString password() const;    // the text of txtSubmit
    QString pictureFile() const; // the file Picture1 should show ("f1.jpg"); empty at creation

public Q_SLOTS:
    // What the player typed, mirrored from the text boxes. Not echoed back through
    // answerChanged/passwordChanged: the box already shows it, and setting a line edit's text
    // again would move its cursor.
    void setAnswer(const QString &text);
    void setPassword(const QString &text);

    void start();       // cmdBegin
    void askQuestion(); // Command1: the next question, or the verdict after the tenth answer
    void answerKeyPressed(int key); // a key in Text1 (a Qt::Key); Return and Enter are Enter
    void checkAnswer();             // Command3
    void timerExpired();            // Timer1 ran out; ignored while the drill has it off
    // OptionN became selected, by the player or by code. A disabled or unknown level, and the
    // level that is already on, change nothing.
    void selectLevel(int level);
    void submitPassword(); // cmdSubmit
    void revealAll();      // double click on Label4 or lblshow

Q_SIGNALS:
    void textChanged(Drill::Label label, const QString &text);
    void coverVisibleChanged(int cover, bool visible);
    void optionEnabledChanged(int level, bool enabled);
    void selectedLevelChanged(int level);
    void answerChanged(const QString &text);
    void passwordChanged(const QString &text);
    // on: start a fresh countdown of interval ms (restarting a running one); off: stop it.
    void timerSwitched(bool on, int interval);
    // Load this file from the application directory into Picture1. A failure is fatal.
    void pictureRequested(const QString &fileName);
    void focusRequested(Drill::FocusTarget target);

private:
    void setText(Label label, const QString &text);
    void applyScoreRule(const QString &score);
    void setCoverVisible(int cover, bool visible);
    void setAllCoversVisible(bool visible);
    void enableOption(int level);
    void switchTimer(bool on);
    void setPicture(const QString &fileName);
    void emptyAnswerBox();
    void emptyPasswordBox();
    bool isTimedLevelOn() const;
    void giveVerdict();

    Speaker &m_speaker;
    RandomSource &m_random;
    Prompter &m_prompter;

    std::array<QString, 11> m_texts;
    std::array<bool, CoverCount> m_coverVisible;
    std::array<bool, LevelCount> m_optionEnabled;
    int m_selectedLevel = 0;
    bool m_timerOn = false;
    int m_timerInterval = DesignInterval;
    QString m_answer;
    QString m_password;
    QString m_pictureFile;
};

#endif
