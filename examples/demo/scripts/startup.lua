-- The demo game's start script. The engine runs it with examples/demo/bin as
-- the working directory: balls from the demo's atlas bounce across the window,
-- some of them scaled, turned or growing along their way, to a little tune and
-- a bounce now and then; three more circle in a corner, a composition with its
-- own bounce; a short movie loops in a corner with its chime, and a button
-- stops and starts the balls. Escape ends the demo; Insert shows and hides the debug
-- console with the frame statistics.

local KEY_ESCAPE = 14
local WIDTH, HEIGHT = 800, 600

-- Without a display the demo runs a few seconds and ends by itself.
local headless = (os.getenv("DISPLAY") or "") == "" and (os.getenv("WAYLAND_DISPLAY") or "") == ""

if setGraphics(0, WIDTH, HEIGHT, 0, "Pantomime demo") ~= 1 then
    return
end

addPath("../data/generated/")

-- The debug console: its log shows what print writes; a line typed into it
-- runs as Lua when Return is pressed (try: print(random(1, 6))).
activateConsole(1)
print("Pantomime demo")
print("Escape ends the demo, Insert hides this console.")
memrep()
-- Without a display nobody presses Insert: the console shows from the start.
if headless then
    showConsole(1)
end

-- The group "Cursor" is mapped to layer 0 from the start, so templates whose
-- names hold it are drawn there (in sub-layers above the cursor's own).
-- createAni(name, file, first, last, GroupLayer, start x, y, end x, y, speed, fps)
createAni("Cursor_ball", "demo.at30", 1, 4, 1, 0, 0, 0, 0, 0, 8)

-- Each ball: start x, y, end x, y, speed (pixels a second), frames a second,
-- scale mode, scale A, scale B, rotation (degrees).
local balls = {
    -- plain, across the window at different speeds and heights
    {0, 80, WIDTH, 120, 120, 8, 0, 1, 1, 0},
    {WIDTH, 200, 0, 160, 90, 10, 0, 1, 1, 0},
    {0, 320, WIDTH, 360, 160, 6, 0, 1, 1, 0},
    -- fixed scales
    {100, HEIGHT, 300, 0, 70, 8, 2, 2, 2, 0},
    {700, 0, 500, HEIGHT, 110, 12, 2, 0.5, 0.5, 0},
    -- half size at the start of the path, double at its end
    {0, HEIGHT, WIDTH, 0, 100, 8, 3, 2, 0.5, 0},
    -- turned
    {WIDTH, 500, 0, 420, 130, 8, 0, 1, 1, 45},
    {400, 0, 400, HEIGHT, 60, 4, 0, 1, 1, 180},
}

-- playAni(template, wait, loops, visible, first, last, GroupLayer, start x, y,
-- end x, y, speed, fps, start frame, step factor, sheet, handler, name,
-- scale mode, scale A, scale B, pivot x, pivot y, alpha, rotation); endless
-- loops run each ball along its path again and again.
for i, b in ipairs(balls) do
    playAni("Cursor_ball", false, 0, true, 1, 4, 1 + i % 3, b[1], b[2], b[3], b[4], b[5], b[6],
            9999999, 0, "", "", "ball" .. i, b[7], b[8], b[9], 32, 63, 255, b[10])
end

-- The movie loops for ever in the top right corner, above the balls and below
-- the cursor, chiming once a second. It starts from a scenario: the movie's texture is made when the
-- frame loop starts, after this script.
-- playMovie(file, wait, loops, layer, x, y, width, height, alpha)
function startMovie()
    playMovie("../data/generated/demo.avi", false, 0, -1, WIDTH - 170, 10)
end
playScn("startMovie", 0, 1)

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

-- The music is streamed (createSnd's third argument) and loops for good
-- (playSnd's loops 0); the bounce is held in memory and played once at a time.
-- createSnd(name, file, streaming, volume)
-- playSnd(template, wait, loops, volume, from ms, to ms, sample name)
createSnd("music", "music.ogg", true, 0.6)
createSnd("bounce", "bounce.wav", false, 0.8)
playSnd("music", false, 0, 9999999, 0, 0, "tune")

-- A bounce every second or so: the scenario waits for each one to end.
function bounces()
    playSnd("bounce", true)
    pause(random(500, 1200))
end

playScn("watchKeys", 0, 0)
playScn("bounces", 0, 0)

-- The mouse cursor, the arrow of frame 5 whose tip is the mouse point:
-- setCursor(template, hit frame, first frame, last frame, hotspot x, hotspot y).
createAni("Cursor_arrow", "demo.at30", 5, 5, 1)
setCursor("Cursor_arrow", 5, 5, 5, 0, 0)

-- A button in the bottom left corner that stops and starts the balls. Its
-- handler gets every mouse event: the mouse position, the left, middle and
-- right button (1 down, -1 up), the animation's name, its place among the
-- animations under the mouse, and the event: 1 enter, 2 move, 3 over,
-- 4 leave, 5 down, 6 up, 7 click.
local BUTTON_RESTING, BUTTON_UNDER_MOUSE, BUTTON_PRESSED = 6, 7, 8
local ballsResting = false
setGroupLayer("Button", 1)
createAni("Button", "demo.at30", BUTTON_RESTING, BUTTON_RESTING, 1)

function onButton(x, y, left, middle, right, name, index, event)
    if event == 1 or event == 6 then
        setAniFrames(name, BUTTON_UNDER_MOUSE, BUTTON_UNDER_MOUSE)
    elseif event == 4 then
        setAniFrames(name, BUTTON_RESTING, BUTTON_RESTING)
    elseif event == 5 and left == 1 then
        setAniFrames(name, BUTTON_PRESSED, BUTTON_PRESSED)
    elseif event == 7 and left == 1 then
        ballsResting = not ballsResting
        setGroupPause("Cursor_ball", ballsResting)
        print(ballsResting and "The balls rest." or "The balls bounce on.")
    end
end

playAni("Button", false, 0, true, BUTTON_RESTING, BUTTON_RESTING, 1, 20, HEIGHT - 52, 20, HEIGHT - 52, 0, 1,
        9999999, 0, "", "onButton", "pauseButton")

-- A composition (show.cmp): three balls circling about its position in
-- twelve frames of 100 ms, with a sound column that starts the bounce twice a
-- turn. The templates of its elements are named after it ("Show#1" ...), so
-- the group "Show" puts them on layer 1, each on the GroupLayer of its id.
-- playCmp(name, start x, y, end x, y, first frame, last frame, start frame,
-- loops (0: endless), wait, layer count, layer base, nested, fixed frame time,
-- -, speed, -, scale x, scale y, rotation)
setGroupLayer("Show", 1)
createCmp("Show", "show.cmp")
playCmp("Show", WIDTH - 130, HEIGHT - 120, WIDTH - 130, HEIGHT - 120, 1, 12, 1, 0, false, 0, 0, false, 0,
        0, 0, 0, 1, 0.8, 15)
if headless then
    playScn("timeout", 0, 1)
end
