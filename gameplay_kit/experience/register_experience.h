// Registers LevelData, ExpData, Experience, ExperienceManager and ExperienceWidget. Idempotent.
#pragma once

namespace VXGameplay
{
void RegisterExperienceTypes();
}
