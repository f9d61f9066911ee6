ardour {
	["type"]    = "dsp",
	name        = "Moltrevanic Test Probe",
	category    = "Utility",
	license     = "MIT",
	author      = "Moltrevanic",
	description = [[The two ends of the session test around the plug-in. As the source (Role 0)
it plays a chord of three notes from sample Press to sample Release and writes a known signal, a function of
the transport position, on both audio channels. As the probe (Role 1) it records every MIDI
event that reaches it with its transport sample, and counts the audio samples that differ from
the source's signal, into shared memory that the session script reads.]]
}

function dsp_ioconfig ()
	return { { midi_in = 1, midi_out = 1, audio_in = 2, audio_out = 2 } }
end

function dsp_params ()
	return {
		{ ["type"] = "input", name = "Role", min = 0, max = 1, default = 0, integer = true },
		{ ["type"] = "input", name = "Press", min = 0, max = 16000000, default = 0, integer = true },
		{ ["type"] = "input", name = "Release", min = 0, max = 16000000, default = 0, integer = true },
		{ ["type"] = "input", name = "Note 1", min = 0, max = 127, default = 60, integer = true },
		{ ["type"] = "input", name = "Note 2", min = 0, max = 127, default = 64, integer = true },
		{ ["type"] = "input", name = "Note 3", min = 0, max = 127, default = 67, integer = true },
	}
end

-- Shared memory, 1-based: [1] events recorded, [2] and [3] the samples of the first and the
-- second audio channel that differ, [4] samples compared per channel, [5] longest cycle,
-- [6] events dropped; from [9] four ints per event: transport sample, status, data 1, data 2.
local maxevents = 4000
local first_event = 9

function dsp_init (rate)
	self:shmem():allocate(first_event - 1 + 4 * maxevents)
	self:shmem():clear()
end

-- Exact in float (a multiple of 2^-11 below 1), and neither channel repeats the other.
local function signal (channel, pos)
	if channel == 1 then return ((pos % 997) - 498) / 1024 end
	return ((pos % 1009) - 504) / 2048
end

local function play (ctrl, pos, n_samples, outs)
	local count = 1
	local function send (time, data)
		midiout[count] = { time = time, data = data }
		count = count + 1
	end
	for _, e in pairs(midiin) do send(e.time, e.data) end
	if Session:transport_rolling() then
		-- MIDI times here count from 1.
		if ctrl[2] >= pos and ctrl[2] < pos + n_samples then
			for n = 4, 6 do send(ctrl[2] - pos + 1, { 0x90, ctrl[n], 100 }) end
		end
		if ctrl[3] >= pos and ctrl[3] < pos + n_samples then
			for n = 4, 6 do send(ctrl[3] - pos + 1, { 0x80, ctrl[n], 0 }) end
		end
	end
	for c = 1, 2 do
		local out = outs[c]:array()
		for s = 1, n_samples do out[s] = signal(c, pos + s - 1) end
	end
end

local function record (pos, n_samples, ins)
	local shm = self:shmem():to_int(0):array()
	for _, e in pairs(midiin) do
		local i = shm[1]
		if i < maxevents then
			local at = first_event + 4 * i
			shm[at] = pos + e.time - 1
			shm[at + 1] = e.data[1]
			shm[at + 2] = e.data[2] or 0
			shm[at + 3] = e.data[3] or 0
			shm[1] = i + 1
		else
			shm[6] = shm[6] + 1
		end
	end
	for c = 1, 2 do
		local a = ins[c]:array()
		for s = 1, n_samples do
			if math.abs(a[s] - signal(c, pos + s - 1)) > 1e-20 then shm[1 + c] = shm[1 + c] + 1 end
		end
	end
	shm[4] = shm[4] + n_samples
	if n_samples > shm[5] then shm[5] = n_samples end
end

function dsp_run (ins, outs, n_samples)
	local ctrl = CtrlPorts:array()
	-- The transport position of this cycle's first sample.
	local pos = Session:transport_sample()
	if ctrl[1] == 0 then
		play(ctrl, pos, n_samples, outs)
	else
		if Session:transport_rolling() then record(pos, n_samples, ins) end
		-- Passed on unchanged; ins and outs may share buffers.
		for c = 1, 2 do
			if ins[c] ~= outs[c] then ARDOUR.DSP.copy_vector(outs[c], ins[c], n_samples) end
		end
	end
end
