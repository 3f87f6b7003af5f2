// SPDX-License-Identifier: GPL-3.0-or-later
#include "speakingcharacter.h"

#include "audiooutput.h"
#include "figure.h"
#include "speechsynthesis.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

SpeakingCharacter::SpeakingCharacter(std::unique_ptr<Figure> figure,
                                     std::unique_ptr<AudioOutput> audio,
                                     std::unique_ptr<SpeechSynthesis> synthesis, QObject *parent)
    : Character(parent)
    , m_figure(std::move(figure))
    , m_audio(std::move(audio))
    , m_synthesis(std::move(synthesis))
{
    connect(m_figure.get(), &Figure::appeared, this, [this] { onFigureDone(Request::Kind::Show); });
    connect(m_figure.get(), &Figure::arrived, this, [this] { onFigureDone(Request::Kind::Move); });
    connect(m_synthesis.get(), &SpeechSynthesis::synthesised, this,
            &SpeakingCharacter::onSynthesised);
    connect(m_audio.get(), &AudioOutput::positionChanged, this, &SpeakingCharacter::onPosition);
    connect(m_audio.get(), &AudioOutput::finished, this, &SpeakingCharacter::onSoundFinished);
    connect(m_audio.get(), &AudioOutput::failed, this, [this](const QString &message) {
        stop();
        Q_EMIT failed(message);
    });
}

SpeakingCharacter::~SpeakingCharacter()
{
    if (m_voiceHeld && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    // The parts may report while they go down; nothing here is listening any more.
    m_figure->disconnect(this);
    m_audio->disconnect(this);
    m_synthesis->disconnect(this);
}

bool SpeakingCharacter::show(bool fast, QString *error)
{
    if (!m_audio->isAvailable(error))
        return false;
    Request request(Request::Kind::Show);
    request.fast = fast;
    enqueue(std::move(request));
    return true;
}

bool SpeakingCharacter::setLanguageId(int id, QString *error)
{
    if (id == UnitedStatesEnglish) {
        m_languageId = id;
        return true;
    }
    if (error)
        *error = QStringLiteral("Language id %1 is not supported: the character speaks only "
                                "United States English (%2)")
                     .arg(id)
                     .arg(UnitedStatesEnglish);
    return false;
}

void SpeakingCharacter::setAvoidRect(const QRect &rect, const QRegion &controls)
{
    m_figure->setAvoidRect(rect, controls);
}

QWindow *SpeakingCharacter::window() const
{
    return m_figure->window();
}

void SpeakingCharacter::speak(const QString &text)
{
    Request request(Request::Kind::Speak);
    request.text = text;
    // Held, the voice leaves even the reading of the text for later: the first frame comes first.
    if (!m_voiceHeld)
        cutMore(request);
    enqueue(std::move(request));
}

// Cuts the next slice of the request's text into pieces; a slice may give none.
void SpeakingCharacter::cutMore(Request &request)
{
    if (request.isCut())
        return;
    int pause = 0;
    const QStringView rest = QStringView(request.text).mid(request.uncut);
    const qsizetype length = TextNormaliser::nextSlice(rest, SliceChars, &pause);
    const QList<TextNormaliser::Piece> pieces =
        TextNormaliser::pieces(rest.left(length).toString());
    request.uncut += length;
    if (request.isCut())
        request.text = QString();
    for (const TextNormaliser::Piece &words : pieces) {
        Piece piece;
        piece.words = words.words;
        piece.pauseAfterMs = words.pauseAfterMs;
        request.pieces.append(std::move(piece));
    }
    // pieces() ends without a pause, but more text follows the cut.
    if (!request.isCut() && request.fed < request.pieces.size())
        request.pieces.last().pauseAfterMs = std::max(request.pieces.last().pauseAfterMs, pause);
}

void SpeakingCharacter::prepare(const QString &text)
{
    if (m_voiceHeld) {
        m_preparedWhileHeld << text;
        return;
    }
    for (const TextNormaliser::Piece &piece : TextNormaliser::pieces(text))
        m_synthesis->prepare(piece.words);
}

void SpeakingCharacter::holdVoiceUntilFirstFrame()
{
    if (m_voiceHeld || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return; // a program with no windows has no frame to wait for
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    if (std::any_of(windows.cbegin(), windows.cend(),
                    [this](QWindow *w) { return w != window() && w->isExposed(); }))
        return;
    // On a machine of few cores the voice's thread would take them from the display server
    // while it maps the window, and the window would come later. The player loses nothing:
    // the character's appearance outlasts the synthesis of its first words.
    m_voiceHeld = true;
    QCoreApplication::instance()->installEventFilter(this);
    QTimer::singleShot(FirstFrameWaitMs, this, &SpeakingCharacter::releaseVoice);
}

bool SpeakingCharacter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && watched->isWindowType() && watched != window()
        && static_cast<QWindow *>(watched)->isExposed()) {
        // After this expose has been handled: its frame goes out first.
        QTimer::singleShot(0, this, &SpeakingCharacter::releaseVoice);
    }
    return Character::eventFilter(watched, event);
}

void SpeakingCharacter::releaseVoice()
{
    if (!m_voiceHeld)
        return;
    m_voiceHeld = false;
    QCoreApplication::instance()->removeEventFilter(this);
    requestSynthesis();
    feed(); // what was made ahead is ready at once
    for (const QString &text : std::exchange(m_preparedWhileHeld, {}))
        prepare(text);
}

void SpeakingCharacter::moveTo(int x, int y, MoveSpeed speed)
{
    Request request(Request::Kind::Move);
    request.to = QPoint(x, y);
    request.durationMs = std::max(0, speed.effectiveMilliseconds());
    enqueue(std::move(request));
}

void SpeakingCharacter::stop()
{
    m_synthesis->cancelAll();
    m_audio->stop();

    bool showWaiting = false;
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->kind == Request::Kind::Show && !(it == m_queue.begin() && m_active))
            showWaiting = true;
    }
    if (m_active && m_queue.front().kind == Request::Kind::Speak && m_queue.front().fed > 0)
        m_figure->endSpeech();
    m_queue.clear();
    m_active = false;
    m_mouthPiece = -1;

    // A move halts where it is; an appearance, playing or still waiting, completes at once:
    // the character stays visible.
    m_ignoreFigure = true;
    if (showWaiting)
        m_figure->appear(true);
    m_figure->halt();
    m_ignoreFigure = false;

    if (m_busy) {
        m_busy = false;
        Q_EMIT idle();
    }
}

void SpeakingCharacter::enqueue(Request request)
{
    m_queue.push_back(std::move(request));
    m_busy = true;
    advance();
}

// Starts requests until one is playing or none is left.
void SpeakingCharacter::advance()
{
    if (m_advancing)
        return; // a request completed while starting: the loop below goes on with the next
    m_advancing = true;
    while (!m_active && !m_queue.empty()) {
        m_active = true;
        begin(m_queue.front());
    }
    m_advancing = false;
    requestSynthesis();
    if (m_busy && !m_active && m_queue.empty()) {
        m_busy = false;
        Q_EMIT idle();
    }
}

void SpeakingCharacter::begin(Request &request)
{
    switch (request.kind) {
    case Request::Kind::Show:
        m_figure->appear(request.fast);
        break;
    case Request::Kind::Move:
        m_figure->glideTo(request.to, request.durationMs);
        break;
    case Request::Kind::Speak:
        while (request.pieces.isEmpty() && !request.isCut())
            cutMore(request);
        if (request.pieces.isEmpty()) {
            complete(); // nothing to say
            return;
        }
        m_soundMs = 0;
        m_playedMs = 0;
        m_mouthPiece = -1;
        requestSynthesis();
        feed();
        break;
    }
}

void SpeakingCharacter::complete()
{
    m_queue.pop_front();
    m_active = false;
    m_mouthPiece = -1;
    advance();
}

void SpeakingCharacter::requestSynthesis()
{
    if (m_voiceHeld)
        return;
    int outstanding = 0;
    for (Request &request : m_queue) {
        if (request.kind != Request::Kind::Speak)
            continue;
        for (qsizetype i = 0; i < request.pieces.size() || !request.isCut(); ++i) {
            while (i == request.pieces.size() && !request.isCut())
                cutMore(request);
            if (i == request.pieces.size())
                break;
            Piece &piece = request.pieces[i];
            if (piece.fed)
                continue;
            if (!piece.job) {
                piece.job = ++m_lastJob;
                // A reply made ahead is ready here and now: no round trip to the voice's thread
                // stands between Enter and its sound.
                if (std::optional<SpeechClip> clip = m_synthesis->prepared(piece.words)) {
                    piece.clip = std::move(*clip);
                    piece.ready = true;
                } else {
                    m_synthesis->request(piece.job, piece.words);
                }
            }
            if (++outstanding >= LookAhead)
                return;
        }
    }
}

// Hands the playing speech's synthesised pieces to the output, in order, as far ahead of
// playback as FeedAheadMs allows.
void SpeakingCharacter::feed()
{
    if (!m_active || m_queue.front().kind != Request::Kind::Speak)
        return;
    Request &request = m_queue.front();
    bool fedAny = false;
    while (request.fed < request.pieces.size() && request.pieces.at(request.fed).ready
           && (request.fed == 0 || m_soundMs - m_playedMs < FeedAheadMs)) {
        Piece &piece = request.pieces[request.fed];
        if (request.fed == 0)
            m_audio->begin();
        piece.startMs = m_soundMs;
        QByteArray pcm = std::move(piece.clip.pcm);
        const bool last = request.fed + 1 == request.pieces.size() && request.isCut();
        if (!last)
            pcm.append(QByteArray(qsizetype(piece.pauseAfterMs) * SpeechClip::BytesPerMs, '\0'));
        m_soundMs += int(pcm.size() / SpeechClip::BytesPerMs);
        piece.clip.pcm = QByteArray();
        piece.fed = true;
        ++request.fed;
        m_audio->append(pcm);
        if (request.fed == 1) {
            m_mouthPiece = 0;
            m_figure->beginSpeech(piece.clip.track);
            m_figure->setSpeechPosition(0);
        }
        fedAny = true;
    }
    if (fedAny) {
        requestSynthesis();
        if (request.fed == request.pieces.size() && request.isCut())
            m_audio->finish(); // last: the sound may end (and this request with it) right here
    }
}

void SpeakingCharacter::onSynthesised(quint64 job, const SpeechClip &clip)
{
    // Jobs are numbered in queue order, and none is ever reused: a job not found was dropped.
    for (Request &request : m_queue) {
        for (Piece &piece : request.pieces) {
            if (piece.job == job && !piece.ready) {
                piece.clip = clip;
                piece.ready = true;
                feed();
                requestSynthesis();
                return;
            }
            if (!piece.job)
                return;
        }
    }
}

void SpeakingCharacter::onPosition(int ms)
{
    if (!m_active || m_queue.front().kind != Request::Kind::Speak || m_mouthPiece < 0)
        return;
    m_playedMs = ms;
    const Request &request = m_queue.front();
    int piece = m_mouthPiece;
    while (piece + 1 < request.fed && request.pieces.at(piece + 1).startMs <= ms)
        ++piece;
    if (piece != m_mouthPiece) {
        m_mouthPiece = piece;
        m_figure->beginSpeech(request.pieces.at(piece).clip.track);
    }
    m_figure->setSpeechPosition(ms - request.pieces.at(piece).startMs);
    feed();
}

void SpeakingCharacter::onSoundFinished()
{
    if (!m_active || m_queue.front().kind != Request::Kind::Speak)
        return;
    m_figure->endSpeech();
    complete();
}

void SpeakingCharacter::onFigureDone(Request::Kind kind)
{
    if (m_ignoreFigure || !m_active || m_queue.front().kind != kind)
        return;
    complete();
}
