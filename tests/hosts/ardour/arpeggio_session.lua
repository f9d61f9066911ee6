-- A headless Ardour session for the arpeggiator: one MIDI track whose processors are the test
-- source, the plug-in and the test probe (moltrevanic_probe.lua), on the Dummy backend at a
-- known tempo. Run by ardour7-lua with key=value arguments:
--   session=DIR rate=HZ block=SAMPLES speed=DRIVER tempo=BPM sync=BEATS notes=N1,N2,N3
--   press=SAMPLE release=SAMPLE stop=SAMPLE timeout=SECONDS
-- It prints what the test reads: the cycle length, the plug-in's note matrix as Ardour reads
-- it, every MIDI event behind the plug-in with its transport sample, and the audio check;
-- "done" last.
local common = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "session_common.lua")
local args, number = common.arguments(arg)

common.new_session(args.session, "arpeggio", args.speed, number("rate"), number("block"))
local tempo_map = Temporal.TempoMap.fetch_writable()
tempo_map:set_tempo(Temporal.Tempo(number("tempo"), number("tempo"), 4), Temporal.timepos_t(0))
Temporal.TempoMap.update(tempo_map)

local _, processors = common.track({ "probe", "plugin", "probe" })
local source, plugin, probe = processors[1], processors[2], processors[3]

local notes = {}
for n in args.notes:gmatch("%d+") do notes[#notes + 1] = tonumber(n) end
assert(#notes == 3, "three notes expected")
common.set({ { source, 1, number("press") }, { source, 2, number("release") },
	{ source, 3, notes[1] }, { source, 4, notes[2] }, { source, 5, notes[3] },
	{ probe, 0, 1 }, { plugin, 2, number("sync") }, { plugin, 3, 1 } })

local insert = plugin:to_insert()
print("plugin", insert:input_streams():n_audio(), insert:input_streams():n_midi(),
	insert:output_streams():n_audio(), insert:output_streams():n_midi())
local matrix = {}
for index = 10, 57 do matrix[#matrix + 1] = ARDOUR.LuaAPI.get_processor_param(plugin, index) end
print("matrix", table.concat(matrix, " "))

Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
local deadline = ARDOUR.LuaAPI.monotonic_time() + number("timeout") * 1e6
while Session:transport_sample() < number("stop") do
	assert(ARDOUR.LuaAPI.monotonic_time() < deadline, "the transport did not reach the end in time")
	ARDOUR.LuaAPI.usleep(2000)
end
Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
while Session:transport_rolling() do ARDOUR.LuaAPI.usleep(2000) end

local shm = probe:to_insert():plugin(0):to_luaproc():shmem():to_int(0):array()
print("cycle", shm[5])
print("audio", shm[4], shm[2], shm[3])
print("dropped", shm[6])
for i = 0, shm[1] - 1 do
	local at = 9 + 4 * i
	print("event", shm[at], shm[at + 1], shm[at + 2], shm[at + 3])
end
close_session()
print("done")
