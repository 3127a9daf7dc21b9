-- Plays the bundle's plug-in inside Ardour's headless session host: a MIDI
-- track with the instrument, a two-note chord sent to its input, the track's
-- peak meter read while the chord sounds and after controller 123.
-- Run through `./run hostcheck` (needs Debian's ardour package).
AudioEngine:set_backend("None (Dummy)", "", "")
local folder = os.getenv("HOSTCHECK_SESSION")
local s = create_session(folder, "hostcheck", 44100)
assert(s, "no session")
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if p.name == "Aurivelle" then print("found " .. p.path) end
end
local tracks = s:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
  ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true,
  ARDOUR.LuaAPI.new_plugin_info("Aurivelle", ARDOUR.PluginType.LXVST), nil, nil, 1, "Aurivelle",
  ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track = tracks:front()
assert(track and not track:nth_plugin(0):isnil(), "the host did not load Aurivelle")
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

local parser = ARDOUR.RawMidiParser()
local function send(bytes)
  for _, b in ipairs(bytes) do
    if parser:process_byte(b) then
      track:write_immediate_event(Evoral.EventType.MIDI_EVENT, parser:buffer_size(), parser:midi_buffer())
    end
  end
end
local function peak() return track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak) end

ARDOUR.LuaAPI.usleep(500000)
local before = peak()
send({0x90, 57, 110})
send({0x90, 64, 110})
ARDOUR.LuaAPI.usleep(1500000)
local playing = peak()
send({0xB0, 123, 0})
ARDOUR.LuaAPI.usleep(3000000)
local released = peak()
print(string.format("peak before %.3f, while playing %.3f, after all-notes-off %.3f", before, playing, released))
s:save_state("")
close_session()
if not (before == 0 and playing > 0.01 and released < playing) then
  print("hostcheck: FAILED")
  os.exit(1)
end
print("hostcheck: Aurivelle loads, plays and releases in Ardour")
