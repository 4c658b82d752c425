-- The demo game's start script. The engine runs it with examples/demo/bin as
-- the working directory.

function intro()
    pause(500)
    finishGame()
end

playScn("intro", 0, 1)
