// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_FASTCHARACTERS_H
#define TALVORO_FASTCHARACTERS_H

#include "agent.h"
#include "discardingaudiooutput.h"
#include "figure.h"

#include <memory>

/**
 * @brief The real figure, except that glides and appearances finish at once.
 *
 * The art, the window, the animator and the mouth all stay in play; only the waiting for
 * a glide to cross the screen goes.
 */
class ImmediateFigure : public Figure
{
public:
    explicit ImmediateFigure(std::unique_ptr<Figure> figure)
        : m_figure(std::move(figure))
    {
        connect(m_figure.get(), &Figure::appeared, this, &Figure::appeared);
        connect(m_figure.get(), &Figure::arrived, this, &Figure::arrived);
    }
    void appear(bool) override { m_figure->appear(true); }
    void glideTo(QPoint topLeft, int) override { m_figure->glideTo(topLeft, 0); }
    void halt() override { m_figure->halt(); }
    void beginSpeech(const PhonemeTrack &track) override { m_figure->beginSpeech(track); }
    void setSpeechPosition(int ms) override { m_figure->setSpeechPosition(ms); }
    void endSpeech() override { m_figure->endSpeech(); }
    void setAvoidRect(const QRect &rect, const QRegion &controls) override
    {
        m_figure->setAvoidRect(rect, controls);
    }
    QWindow *window() const override { return m_figure->window(); }

private:
    std::unique_ptr<Figure> m_figure;
};

/** @brief Sound that is taken in at once, and moves that take no time. */
class FastParts : public CharacterParts
{
public:
    std::unique_ptr<AudioOutput> makeAudio(const CharacterFile &) override
    {
        auto audio = std::make_unique<DiscardingAudioOutput>();
        lastAudio = audio.get();
        return audio;
    }
    std::unique_ptr<Figure> makeFigure(const CharacterFile &file, QString *error) override
    {
        std::unique_ptr<Figure> figure = CharacterParts::makeFigure(file, error);
        if (!figure)
            return nullptr;
        return std::make_unique<ImmediateFigure>(std::move(figure));
    }
    DiscardingAudioOutput *lastAudio = nullptr;
};

/**
 * @brief The agent control with sound that is taken in at once and moves that take no time,
 * so that long runs need not wait for real time.
 */
class FastCharacters : public AgentControl
{
public:
    FastCharacters()
        : FastCharacters(new FastParts)
    { }
    // The sound output of the character loaded last.
    DiscardingAudioOutput *audio() const { return m_parts->lastAudio; }

private:
    explicit FastCharacters(FastParts *parts)
        : AgentControl(std::unique_ptr<CharacterParts>(parts))
        , m_parts(parts)
    { }
    FastParts *m_parts;
};

#endif
