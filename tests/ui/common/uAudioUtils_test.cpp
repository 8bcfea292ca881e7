// Sound playback (offscreen platform, no sound device needed: the playing mark is what the
// program relies on).
#include "uAudioUtils.h"

#include "TestSupport.h"

namespace {

// A short silent PCM WAV file.
QByteArray SilentWav() {
    const quint32 samples = 800;
    QByteArray wav;
    auto u32 = [&](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav.append("RIFF");
    u32(36 + samples * 2);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    wav.append("data");
    u32(samples * 2);
    wav.append(QByteArray(samples * 2, '\0'));
    return wav;
}

} // namespace

TEST(AudioUtils, OneSoundAtATime) {
    TTempDir dir;
    const QString alarm = dir.Write(u"alarm.wav"_qs, SilentWav());
    const QString chime = dir.Write(u"chime.wav"_qs, SilentWav());
    StopAudio();
    EXPECT_FALSE(IsAudioPlaying());
    EXPECT_FALSE(PlayAudio(dir.File(u"missing.wav"_qs), false));
    EXPECT_FALSE(IsAudioPlaying());

    EXPECT_TRUE(PlayAudio(alarm, true));
    EXPECT_TRUE(IsAudioPlaying());
    // A missing file leaves the playing sound alone.
    EXPECT_FALSE(PlayAudio(dir.File(u"missing.wav"_qs), false));
    EXPECT_TRUE(IsAudioPlaying());
    EXPECT_TRUE(PlayAudio(chime, false));
    EXPECT_TRUE(IsAudioPlaying());
    StopAudio();
    EXPECT_FALSE(IsAudioPlaying());
    StopAudio();
    EXPECT_FALSE(PlayAudio(dir.Path(), false)) << "a folder is no sound file";
    // Let the loader finish before the files go away.
    EXPECT_TRUE(WaitFor([] { return !IsAudioLoading(); }));
}
