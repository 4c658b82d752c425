-- The demo game's start script. The engine runs it with examples/demo/bin as
-- the working directory.

local KEY_ESCAPE = 14

-- Without a display the demo runs a few seconds and ends by itself.
local headless = (os.getenv("DISPLAY") or "") == "" and (os.getenv("WAYLAND_DISPLAY") or "") == ""

if setGraphics(0, 800, 600, 0, "Pantomime demo") ~= 1 then
    return
end

function watchKeys()
    if keyHit(KEY_ESCAPE) > 0 then
        finishGame()
    end
    pause(0)
end

function timeout()
    pause(3000)
    finishGame()
end

playScn("watchKeys", 0, 0)
if headless then
    playScn("timeout", 0, 1)
end
