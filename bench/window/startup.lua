-- The engine's side of the window frame benchmark, run as a game runs: this
-- start script sets up the scene that the benchmark wrote into
-- ../data/scene.txt (one sprite a line: x, y, scale x, scale y, angle in
-- degrees, alpha), each sprite an animation of the 128 x 128 frame of
-- ../data/sprite.at30 centred on its position, and a scenario counts the
-- frames. After the warm-up frames it times the frames until the given time
-- has passed, writes "frames milliseconds" into the output file and ends the game.

local warmUp = tonumber(os.getenv("PANTOMIME_BENCH_WARMUP") or "") or 60
local duration = tonumber(os.getenv("PANTOMIME_BENCH_MS") or "") or 2000
local output = os.getenv("PANTOMIME_BENCH_OUT") or "frames.txt"

if setGraphics(0, 1024, 768, 0, "Pantomime frame benchmark") ~= 1 then
    return
end

addPath("../data/")
-- The group "Cursor" is the one mapped to a layer from the start; GroupLayer 1
-- keeps the sprites out of the cursor's own place.
-- createAni(name, file, first, last, GroupLayer, start x, y, end x, y, speed, fps)
createAni("Cursor_sprite", "sprite.at30", 1, 1, 1, 0, 0, 0, 0, 0, 0)

local count = 0
for line in io.lines("../data/scene.txt") do
    local x, y, sx, sy, angle, alpha = string.match(line, "(%S+) (%S+) (%S+) (%S+) (%S+) (%S+)")
    x, y, sx, sy, angle, alpha = tonumber(x), tonumber(y), tonumber(sx), tonumber(sy), tonumber(angle), tonumber(alpha)
    -- Scale mode 2 (fixed scales) for the scaled ones, 0 for the others.
    local mode = (sx ~= 1 or sy ~= 1) and 2 or 0
    count = count + 1
    -- playAni(template, wait, loops, visible, first, last, GroupLayer, start x, y,
    -- end x, y, speed, fps, start frame, step factor, sheet, handler, name,
    -- scale mode, scale A, scale B, pivot x, pivot y, alpha, rotation)
    playAni("Cursor_sprite", false, 0, true, 1, 1, 1, x, y, x, y, 0, 0, 9999999, 0, "", "", "sprite" .. count,
            mode, sx, sy, 64, 64, alpha, angle)
end

local frames = 0

-- Runs once a frame: a scenario started without end runs again in the next
-- frame's pass after it returns.
function countFrames()
    frames = frames + 1
    if frames == warmUp then
        setTimer(1)
    elseif frames > warmUp then
        local elapsed = getTimer(1)
        if elapsed >= duration then
            local f = io.open(output, "w")
            f:write(frames - warmUp, " ", elapsed, "\n")
            f:close()
            finishGame()
        end
    end
end

playScn("countFrames", 0, 0)
