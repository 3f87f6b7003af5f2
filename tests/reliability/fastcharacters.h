// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_FASTCHARACTERS_H
#define TALVORO_FASTCHARACTERS_H

#include "agent.h"
#include "characterfile.h"
#include "discardingaudiooutput.h"
#include "figure.h"
#include "flitesynthesis.h"
#include "speakingcharacter.h"

#include <QCoreApplication>

#include <map>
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
    void setAvoidRect(const QRect &rect) override { m_figure->setAvoidRect(rect); }
    QWindow *window() const override { return m_figure->window(); }

private:
    std::unique_ptr<Figure> m_figure;
};

/**
 * @brief Loads characters as the agent control does, but with sound that is taken in at once
 * and moves that take no time, so that long runs need not wait for real time.
 */
class FastCharacters : public CharacterCollection
{
public:
    bool load(const QString &id, const QString &fileName, QString *error) override
    {
        const QString path =
            CharacterFile::locate(fileName, { QCoreApplication::applicationDirPath() }, error);
        if (path.isEmpty())
            return false;
        const std::optional<CharacterFile> file = CharacterFile::read(path, error);
        if (!file)
            return false;
        std::unique_ptr<Figure> figure = Figure::create(*file, error);
        if (!figure)
            return false;
        auto audio = std::make_unique<DiscardingAudioOutput>();
        m_audio = audio.get();
        m_characters[id] = std::make_unique<SpeakingCharacter>(
            std::make_unique<ImmediateFigure>(std::move(figure)), std::move(audio),
            std::make_unique<FliteSynthesis>(file->voice()));
        return true;
    }
    Character *character(const QString &id) const override
    {
        const auto it = m_characters.find(id);
        return it == m_characters.end() ? nullptr : it->second.get();
    }
    // The sound output of the character loaded last.
    DiscardingAudioOutput *audio() const { return m_audio; }

private:
    std::map<QString, std::unique_ptr<SpeakingCharacter>> m_characters;
    DiscardingAudioOutput *m_audio = nullptr;
};

#endif
