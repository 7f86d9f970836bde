// X input for window tests: xdotool moves the real pointer and presses real
// keys, so the events reach the game through its own input device.
#pragma once

#include <GLFW/glfw3.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/host.h"

extern char** environ;

namespace vt_test {

// Runs a program with an argument vector and waits for it; its exit status,
// -1 when it could not start. Its output (window ids and the like) is not
// wanted.
inline int RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return RunProgram(args);
}

// Moves the pointer to a point of the host's window (keys then go to it too).
inline void PointAt(float x, float y) {
    int wx = 0, wy = 0;
    glfwGetWindowPos(HostGlfwGame::_glfwGame->window, &wx, &wy);
    Xdotool({"mousemove", std::to_string(wx + int(x)), std::to_string(wy + int(y))});
}

}  // namespace vt_test
