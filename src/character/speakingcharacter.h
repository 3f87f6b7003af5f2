// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_SPEAKINGCHARACTER_H
#define TALVORO_SPEAKINGCHARACTER_H

#include "character.h"
#include "speechclip.h"
#include "textnormaliser.h"

#include <QList>
#include <QPoint>
#include <QStringList>

#include <deque>
#include <memory>

class AudioOutput;
class Figure;
class SpeechSynthesis;

/**
 * @brief A character with a figure and a voice, playing its requests strictly in order.
 *
 * Speech is synthesised just in time: only the next piece or two of what is queued, so that a
 * long queue holds text, not sound. Long text is synthesised and played piece by piece.
 *
 * Loaded as a program starts, the voice may be held until the program's first frame is out
 * (holdVoiceUntilFirstFrame()): requests are taken and queued as ever, and said in the same
 * order, but nothing is synthesised while the display server maps the program's window.
 */
class SpeakingCharacter : public Character
{
    Q_OBJECT
public:
    // Pieces of speech synthesised (or being synthesised) ahead of what the output holds.
    static constexpr int LookAhead = 2;
    // The longest the voice is held for a program whose window is not exposed (it started on
    // another workspace, say).
    static constexpr int FirstFrameWaitMs = 1000;
    // Sound handed to the output ahead of what it has played.
    static constexpr int FeedAheadMs = 3000;
    // Long text is cut into pieces this many characters at a time, as the speech gets there,
    // so that no single step keeps the UI thread busy.
    static constexpr int SliceChars = 2000;

    SpeakingCharacter(std::unique_ptr<Figure> figure, std::unique_ptr<AudioOutput> audio,
                      std::unique_ptr<SpeechSynthesis> synthesis, QObject *parent = nullptr);
    ~SpeakingCharacter() override;

    bool show(bool fast, QString *error) override;
    bool setLanguageId(int id, QString *error) override;
    int languageId() const override { return m_languageId; }
    void setAvoidRect(const QRect &rect, const QRegion &controls) override;
    QWindow *window() const override;

    void speak(const QString &text) override;
    void prepare(const QString &text) override;
    void moveTo(int x, int y, MoveSpeed speed) override;
    void stop() override;

    // Holds synthesis back until a window of the program other than the character's own has
    // been exposed and its first frame handled, or for FirstFrameWaitMs at most; at once when
    // one already has.
    void holdVoiceUntilFirstFrame();

    // Requests played or waiting, the one playing included.
    int pendingRequests() const { return int(m_queue.size()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // Playing broke down (the sound server went away, say); everything queued was dropped.
    void failed(const QString &message);

private:
    struct Piece
    {
        QString words;
        int pauseAfterMs = 0;
        quint64 job = 0; // 0 until synthesis is asked for
        bool ready = false;
        bool fed = false;
        int startMs = 0; // where it begins in the sound, once fed
        SpeechClip clip;
    };
    struct Request
    {
        enum class Kind { Show, Speak, Move };
        explicit Request(Kind k)
            : kind(k)
        { }
        Kind kind;
        bool fast = false;
        QPoint to;
        int durationMs = 0;
        QList<Piece> pieces;
        int fed = 0;
        QString text; // cut into pieces from uncut on
        qsizetype uncut = 0;
        bool isCut() const { return uncut >= text.size(); }
    };

    void enqueue(Request request);
    static void cutMore(Request &request);
    void advance();
    void begin(Request &request);
    void complete();
    void requestSynthesis();
    void feed();
    void onSynthesised(quint64 job, const SpeechClip &clip);
    void onPosition(int ms);
    void onSoundFinished();
    void onFigureDone(Request::Kind kind);
    void releaseVoice();

    std::unique_ptr<Figure> m_figure;
    std::unique_ptr<AudioOutput> m_audio;
    std::unique_ptr<SpeechSynthesis> m_synthesis;
    std::deque<Request> m_queue;
    int m_languageId = UnitedStatesEnglish;
    quint64 m_lastJob = 0;
    int m_soundMs = 0; // length of the sound handed over so far
    int m_playedMs = 0;
    int m_mouthPiece = -1; // the piece whose phonemes the mouth follows
    bool m_active = false; // the front request is playing
    bool m_busy = false;
    bool m_advancing = false;
    bool m_ignoreFigure = false;
    bool m_voiceHeld = false;
    QStringList m_preparedWhileHeld;
};

#endif
