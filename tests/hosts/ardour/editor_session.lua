-- A session for Ardour's own window to open: one MIDI track whose test source
-- (moltrevanic_probe.lua) presses a chord into the plug-in once the transport rolls and holds
-- it. Made by ardour7-lua on the Dummy backend that the test's Ardour will start, and saved.
-- Arguments, key=value: session=DIR rate=HZ block=SAMPLES press=SAMPLE
-- Prints the ids of the track and of the plug-in's processor, which name the plug-in's
-- window in Ardour's window state ("ids ROUTE PROCESSOR"); "done" last.
local common = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "session_common.lua")
local args, number = common.arguments(arg)

common.new_session(args.session, "editor", "Normal Speed", number("rate"), number("block"))
local track, processors = common.track({ "probe", "plugin" })
-- Role 0 (source), pressed at `press`, released never (past any run of the test).
common.set({ { processors[1], 1, number("press") }, { processors[1], 2, 16000000 } })

print("ids", track:to_stateful():id():to_s(), processors[2]:to_stateful():id():to_s())
assert(Session:save_state("", false, false, false, false, false) == 0, "not saved")
close_session()
print("done")
