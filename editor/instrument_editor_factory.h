#pragma once
// How a plug-in module makes the instrument's editor.
#include "instrument/editor_channel.h"

// The editor for this instrument; none when it cannot be made.
EditorWindow* createInstrumentEditor(Instrument& instrument);
