// SPDX-License-Identifier: GPL-3.0-or-later
#include "drill.h"

#include "levels.h"
#include "passwords.h"
#include "prompter.h"
#include "randomsource.h"
#include "speaker.h"
#include "spokennumber.h"
#include "statetext.h"
#include "verdicttable.h"
#include "words.h"

#include <QPointer>

// lblQ counts the questions asked; askQuestion gives the verdict once that count reaches ten,
// after the tenth answer has been checked.
static constexpr int QuestionsPerGame = 10;

// Label values run from 0 to 10 in declaration order, which are the positions in the eleven-slot
// m_texts.
static int indexOf(Drill::Label label)
{
    return static_cast<int>(label);
}

Drill::Drill(Speaker &speaker, RandomSource &random, Prompter &prompter, QObject *parent)
    : QObject(parent)
    , m_speaker(speaker)
    , m_random(random)
    , m_prompter(prompter)
{
    // A new drill shows every cover, offers only level 1 and leaves m_selectedLevel at 0, so no
    // level is on until selectLevel runs.
    for (int i = 0; i < int(m_texts.size()); ++i)
        m_texts[i] = initialText(static_cast<Label>(i));
    m_coverVisible.fill(true);
    m_optionEnabled.fill(false);
    m_optionEnabled[0] = true;
}

Drill::~Drill() = default;

QString Drill::initialText(Label label)
{
    switch (label) {
    case Label::lblplay:
        return QStringLiteral("off");
    case Label::lblQ:
    case Label::lblscore:
    case Label::lblcheck:
        return QStringLiteral("0");
    case Label::lbllevel:
    case Label::lbl1:
        return QStringLiteral("1");
    case Label::lbl2:
        return QStringLiteral("2");
    case Label::lbl3:
        return QStringLiteral("3");
    case Label::lbl4:
        return QStringLiteral("4");
    case Label::Label1:
        return QStringLiteral("Label1");
    case Label::Label2:
        return QStringLiteral("Label2");
    }
    // Only reached for a value outside the enum.
    return QString();
}

QString Drill::text(Label label) const
{
    return m_texts[indexOf(label)];
}

bool Drill::isCoverVisible(int cover) const
{
    // Covers are numbered from 1; anything out of range reads as hidden rather than indexing past
    // the array.
    return cover >= 1 && cover <= CoverCount && m_coverVisible[cover - 1];
}

bool Drill::isOptionEnabled(int level) const
{
    return level >= 1 && level <= LevelCount && m_optionEnabled[level - 1];
}

int Drill::selectedLevel() const
{
    return m_selectedLevel;
}

bool Drill::isTimerOn() const
{
    return m_timerOn;
}

int Drill::timerInterval() const
{
    return m_timerInterval;
}

QString Drill::answer() const
{
    return m_answer;
}

QString Drill::password() const
{
    return m_password;
}

QString Drill::pictureFile() const
{
    return m_pictureFile;
}

void Drill::setAnswer(const QString &text)
{
    m_answer = text;
}

void Drill::setPassword(const QString &text)
{
    m_password = text;
}

void Drill::start()
{
    setAllCoversVisible(true);
    // Only a game begun from rest gets the longer first countdown; a restart mid-game keeps
    // whatever interval the last answer check left.
    if (text(Label::lblQ) == QLatin1String("0"))
        m_timerInterval = FirstQuestionInterval;
    // setText emits only on a change, so this is silent when lblQ already reads "0" and
    // askQuestion then starts at question 1.
    setText(Label::lblQ, QStringLiteral("0"));
    setText(Label::lblplay, QStringLiteral("on"));
    m_speaker.stop();
    m_speaker.speak(Words::start());
    m_speaker.moveTo(0, 700, MoveSpeed::empty());
    Q_EMIT focusRequested(FocusTarget::Text1);
    // "0" matches no cover in applyScoreRule, so resetting the score uncovers nothing.
    setText(Label::lblscore, QStringLiteral("0"));
    askQuestion();
}

void Drill::askQuestion()
{
    // With lblQ at "9" the tenth number is drawn and lblQ becomes "10"; the next call gives the
    // verdict instead.
    const int counter = StateText::toNumber(text(Label::lblQ));
    if (counter == QuestionsPerGame) {
        giveVerdict();
        return;
    }

    // With no option on, no leading group is drawn: the last one is said again.
    const SpokenNumber number = SpokenNumber::draw(m_random, m_selectedLevel, text(Label::lbl4));
    setText(Label::lbl4, number.group(SpokenNumber::Group::Lead));
    setText(Label::lbl1, number.group(SpokenNumber::Group::Units));
    setText(Label::lbl2, number.group(SpokenNumber::Group::Tens));
    setText(Label::lbl3, number.group(SpokenNumber::Group::Hundreds));
    setText(Label::Label1, number.spoken());
    setText(Label::Label2, number.answer());
    m_speaker.speak(text(Label::Label1));

    if (isTimedLevelOn()) {
        // The countdown starts when the number is queued, not when it has been said.
        switchTimer(true);
        // "OK" marks the question as still answerable for a point; checkAnswer and timerExpired
        // both turn it to "NO".
        setText(Label::lblcheck, QStringLiteral("OK"));
    }
    setText(Label::lblQ, StateText::fromNumber(counter + 1));
}

void Drill::answerKeyPressed(int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter)
        return;
    // Both tests read lblplay, so a label reading neither "on" nor "off" makes Enter do nothing.
    if (text(Label::lblplay) == QLatin1String("off"))
        m_speaker.speak(Words::clickStartFirst());
    if (text(Label::lblplay) == QLatin1String("on"))
        checkAnswer();
}

void Drill::checkAnswer()
{
    // Set before askQuestion runs, so the next countdown it starts already uses the shorter
    // interval.
    m_timerInterval = LaterQuestionInterval;
    const int score = StateText::toNumber(text(Label::lblscore));
    // The typed text must equal the expected answer exactly.
    const bool right = m_answer == text(Label::Label2);

    if (isTimedLevelOn()) {
        // On a timed level a right answer scores only while lblcheck is "OK": once time has run
        // out it gets the no-score line.
        if (right && text(Label::lblcheck) == QLatin1String("OK")) {
            m_speaker.speak(Words::correct());
            setText(Label::lblscore, StateText::fromNumber(score + 1));
            switchTimer(false);
            setText(Label::lblcheck, QStringLiteral("NO"));
        } else {
            m_speaker.speak(Words::noScore());
            setText(Label::lblcheck, QStringLiteral("NO"));
            switchTimer(false);
        }
    } else if (right) {
        m_speaker.speak(Words::correct());
        setText(Label::lblscore, StateText::fromNumber(score + 1));
    } else {
        m_speaker.speak(Words::incorrect());
    }

    // The box is emptied before the next question so the player starts typing afresh; after the
    // tenth answer askQuestion gives the verdict instead.
    emptyAnswerBox();
    askQuestion();
}

void Drill::timerExpired()
{
    // A countdown the drill has already switched off cannot run out; a late tick from the
    // window must not turn an open question into a lost one.
    if (!m_timerOn)
        return;
    // No new question is asked: the current one stays open, unscored, until the player presses
    // Enter.
    switchTimer(false);
    setText(Label::lblcheck, QStringLiteral("NO"));
    m_speaker.speak(Words::timeUp());
}

void Drill::selectLevel(int level)
{
    if (!isOptionEnabled(level) || level == m_selectedLevel)
        return;
    m_selectedLevel = level;
    Q_EMIT selectedLevelChanged(level);
    setAllCoversVisible(true);
    setText(Label::lbllevel, StateText::fromNumber(level));
    // isOptionEnabled above has already limited level to 1 to LevelCount.
    setPicture(Levels::find(level)->pictureFile);
}

void Drill::submitPassword()
{
    m_speaker.stop();
    setAllCoversVisible(true);

    // An unknown password changes nothing beyond the covers shown above and the emptied box.
    if (const Passwords::Entry *entry = Passwords::find(m_password)) {
        if (entry->prizePicture.isEmpty()) {
            // An entry with no prize picture unlocks every level from 2 up.
            for (int level = 2; level <= LevelCount; ++level)
                enableOption(level);
        } else {
            const QString prize = entry->prizePicture;
            // The message box runs its own event loop: the player may start games, choose
            // levels or even close the window before it returns.
            const QPointer<Drill> alive(this);
            m_prompter.showMessage(QStringLiteral("Correct Password"));
            // The drill may have been destroyed while the message box ran; nothing of it may be
            // touched then.
            if (!alive)
                return;
            setPicture(prize);
        }
    }

    emptyPasswordBox();
}

void Drill::revealAll()
{
    setAllCoversVisible(false);
}

void Drill::giveVerdict()
{
    m_speaker.moveTo(300, 50, MoveSpeed::omitted());

    // The verdict is looked up by the score's text; a score with no row says nothing and unlocks
    // nothing.
    if (const VerdictTable::Row *row = VerdictTable::find(text(Label::lblscore))) {
        for (const QString &line : row->lines)
            m_speaker.speak(line);
        if (row->readsLevel) {
            const int index = VerdictTable::levelIndex(text(Label::lbllevel));
            // A negative index means lbllevel names no level the table knows: no extra line and no
            // unlock.
            if (index >= 0) {
                const VerdictTable::Extra &extra = row->byLevel[index];
                if (!extra.line.isEmpty())
                    m_speaker.speak(extra.line);
                if (extra.enableLevel != 0)
                    enableOption(extra.enableLevel);
            }
        }
    }

    // Back to "0", so the next start gives the first question the longer countdown.
    setText(Label::lblQ, QStringLiteral("0"));
    setText(Label::lblplay, QStringLiteral("off"));
    Q_EMIT focusRequested(FocusTarget::cmdBegin);
}

// Every state change goes through here: unchanged text emits nothing, and a new score also
// uncovers its piece.
void Drill::setText(Label label, const QString &text)
{
    QString &current = m_texts[indexOf(label)];
    if (current == text)
        return;
    current = text;
    Q_EMIT textChanged(label, text);
    if (label == Label::lblscore)
        applyScoreRule(text);
}

void Drill::applyScoreRule(const QString &score)
{
    // Whole-text comparison on purpose: "10" must uncover piece 10 only, never piece 1.
    for (int cover = 1; cover <= CoverCount; ++cover) {
        // A score of "3" hides cover 3; uncovered pieces stay so until setAllCoversVisible shows
        // them again, so ten right answers uncover all ten.
        if (score == StateText::fromNumber(cover)) {
            setCoverVisible(cover, false);
            return;
        }
    }
}

void Drill::setCoverVisible(int cover, bool visible)
{
    // cover is 1-based; callers keep it within 1 to CoverCount.
    bool &current = m_coverVisible[cover - 1];
    if (current == visible)
        return;
    current = visible;
    Q_EMIT coverVisibleChanged(cover, visible);
}

void Drill::setAllCoversVisible(bool visible)
{
    for (int cover = 1; cover <= CoverCount; ++cover)
        setCoverVisible(cover, visible);
}

void Drill::enableOption(int level)
{
    // level is 1-based; callers pass 1 to LevelCount.
    bool &enabled = m_optionEnabled[level - 1];
    if (enabled)
        return;
    enabled = true;
    Q_EMIT optionEnabledChanged(level, true);
}

void Drill::switchTimer(bool on)
{
    // Emits even when the state is unchanged, so switching on again restarts a running countdown.
    m_timerOn = on;
    Q_EMIT timerSwitched(on, m_timerInterval);
}

void Drill::setPicture(const QString &fileName)
{
    m_pictureFile = fileName;
    // Emitted even for the file already shown.
    Q_EMIT pictureRequested(fileName);
}

void Drill::emptyAnswerBox()
{
    // Emits only when there was text to remove.
    if (m_answer.isEmpty())
        return;
    m_answer.clear();
    Q_EMIT answerChanged(QString());
}

void Drill::emptyPasswordBox()
{
    if (m_password.isEmpty())
        return;
    m_password.clear();
    Q_EMIT passwordChanged(QString());
}

bool Drill::isTimedLevelOn() const
{
    const Levels::Level *on = Levels::find(m_selectedLevel);
    // False with no level selected, and for a level Levels::find does not return.
    return on && on->timed;
}
