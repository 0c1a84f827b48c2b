// RPG_RT.exe of the stand-in runtime: linked at the runtime's image base
// 0x400000 with the runtime's address range 0x401000 - 0x4D0000 kept free as
// an empty, writable, executable section (.rtspace, placed first by the
// linker script CMakeLists.txt makes); the exe's own code and data follow it.
// A program at another base could not have this range: under wine its stack
// and heap already sit there. Everything else is in the stand-in runtime's
// DLL, which fills the range before it loads the plugin.
asm(".section .rtspace,\"bwx\"\n"
    ".globl _rt_space\n"
    "_rt_space:\n"
    ".space 0x4D0000 - 0x401000\n"
    ".text\n");

extern "C" __declspec(dllimport) int rt_run(int argc, char** argv);

int main(int argc, char** argv) { return rt_run(argc, argv); }
