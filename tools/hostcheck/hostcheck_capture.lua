-- A Lua DSP processor for ./run hostcheck: passes its audio through and,
-- once the session script sets its first shared word to 1, keeps the next
-- 16384 samples of the left channel in its shared memory and sets it to 2.
ardour { ["type"] = "dsp", name = "hostcheck capture", license = "MIT", description = [[Capture for hostcheck]] }
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
function dsp_init (rate)
  self:shmem():allocate(2 + 16384)
  self:shmem():clear()
end
function dsp_run (ins, outs, n_samples)
  local state = self:shmem():to_int(0):array()
  local samples = self:shmem():to_float(2):array()
  for c = 1, 2 do
    if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector(outs[c], ins[c], n_samples) end
  end
  if state[1] ~= 1 then return end
  local input = ins[1]:array()
  for i = 1, n_samples do
    if state[2] >= 16384 then state[1] = 2 return end
    state[2] = state[2] + 1
    samples[state[2]] = input[i]
  end
end
