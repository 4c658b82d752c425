#include "audio/sound_loader.h"

namespace Snd {

SoundLoader::~SoundLoader() = default;

}  // namespace Snd
