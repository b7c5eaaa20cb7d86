// Registers the feel components and the sound list asset for content files.
#pragma once

void RegisterFeelTypes();
