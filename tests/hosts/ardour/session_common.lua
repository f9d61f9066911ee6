-- What the session scripts share, loaded with dofile: their key=value arguments, a new
-- session on the Dummy backend, and a MIDI track (one MIDI input, two audio outputs) with the
-- test probe and the plug-in among its processors.
local common = {}

-- The script's key=value arguments as a table, and a reader of the numbers among them.
function common.arguments (list)
	local args = {}
	for _, a in ipairs(list) do
		local key, value = a:match("^(%w+)=(.*)$")
		assert(key, "argument not key=value: " .. a)
		args[key] = value
	end
	local function number (key) return assert(tonumber(args[key]), "missing number " .. key) end
	return args, number
end

-- The Dummy backend with the driver given (its speed), its silent device, started at the rate
-- and block size given; then a new session named `name` in folder `dir`.
function common.new_session (dir, name, driver, rate, block)
	local backend = AudioEngine:set_backend("None (Dummy)", "", "")
	assert(not backend:isnil(), "no Dummy backend")
	backend:set_driver(driver)
	backend:set_device_name("Silence")
	AudioEngine:set_sample_rate(rate)
	AudioEngine:set_buffer_size(block)
	assert(AudioEngine:start(false) == 0, "the engine did not start")
	assert(create_session(dir, name, rate), "no session")
end

-- A MIDI track named "Arpeggio" whose processors are, in order, one per entry of `kinds`:
-- "probe" for an instance of the test probe, "plugin" for the plug-in. Answers the track and
-- the processors.
function common.track (kinds)
	local tracks = Session:new_midi_track(
		ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2),
		false, ARDOUR.PluginInfo(), nil, nil, 1, "Arpeggio", ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, false, false)
	local track = tracks:front()
	local processors = {}
	for index, kind in ipairs(kinds) do
		local processor
		if kind == "probe" then
			processor = ARDOUR.LuaAPI.new_luaproc(Session, "Moltrevanic Test Probe")
			assert(not processor:isnil(), "the test probe script was not found")
		else
			processor = ARDOUR.LuaAPI.new_plugin(Session, "Moltrevanic", ARDOUR.PluginType.LXVST, "")
			assert(not processor:isnil(), "Ardour does not know the plug-in")
		end
		assert(track:add_processor_by_index(processor, index - 1, nil, true) == 0, "processor not added")
		processors[index] = processor
	end
	return track, processors
end

-- Sets processor parameters: a list of { processor, index, value }.
function common.set (settings)
	for _, s in ipairs(settings) do
		assert(ARDOUR.LuaAPI.set_processor_param(s[1], s[2], s[3]), "parameter not set")
	end
end

return common
