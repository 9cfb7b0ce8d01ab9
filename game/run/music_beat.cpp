#include "game/run/music_beat.h"

#include "framework/audio/synced_audio_source.h"

engine::CallbackList<>& MusicBeat() { return Quillon::Audio::SyncedAudioSource::OnBeat(); }
