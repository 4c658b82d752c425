/*
 * Returns a Lua script whose finalizer arms a fresh proxy each time it runs, so the next cycle,
 * begun without a pause, has one to finalize.
 */
#include "support/provoked_collector.h"

namespace testing_support {

std::string ProvokedCollectorLua() {
    return R"(
        function provokeCollector(onCollect)
            local function arm()
                local p = newproxy(true)
                getmetatable(p).__gc = function() onCollect() arm() end
            end
            arm()
            collectgarbage("setpause", 0)
            collectgarbage("setstepmul", 1000000)
            collectgarbage("restart")
        end
    )";
}

}  // namespace testing_support
