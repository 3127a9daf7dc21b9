#pragma once
// How the plug-in module makes the instrument's editor.
#include "plugin/editor_link.h"

// The editor for this plug-in object, with its notification side.
EditorParts createInstrumentEditor(VstSynth* synth);
