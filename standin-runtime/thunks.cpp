// Thunks from the runtime's function addresses into C. Each fixed address
// holds a 5-byte jump to one stub here (runtime.cpp writes them); stub i
// pushes i and enters the common part, which hands eax, edx, ecx and the
// stack arguments to
//   uint64_t rt_dispatch(uint32_t index, uint32_t* registers, const uint32_t* stack)
// (registers: eax, edx, ecx; stack[0] is the argument pushed last, nearest
// the return address). The low half of the result goes back in eax; the
// high half is the number of bytes of stack arguments the callee pops.
// ebx, esi, edi and ebp are kept (the C code keeps them); the stack is
// aligned to 16 bytes for the C call, as the runtime guarantees only 4.
asm(".text\n"
    ".globl _rt_thunk_stubs\n"
    ".p2align 4\n"
    "_rt_thunk_stubs:\n"
    ".set stub, 0\n"
    ".rept 32\n"
    ".p2align 4\n"
    ".byte 0x68\n"                       // push imm32: the stub's index
    ".long stub\n"
    "jmp rt_thunk_common\n"
    ".set stub, stub + 1\n"
    ".endr\n"
    "rt_thunk_common:\n"
    "pushl %ebp\n"
    "movl %esp, %ebp\n"                  // 4(%ebp) index, 8(%ebp) return address, 12(%ebp) stack arguments
    "pushl %ecx\n"
    "pushl %edx\n"
    "pushl %eax\n"                       // the registers, eax at the lowest address
    "movl %esp, %eax\n"
    "leal 12(%ebp), %edx\n"
    "movl 4(%ebp), %ecx\n"
    "andl $-16, %esp\n"
    "subl $4, %esp\n"
    "pushl %edx\n"
    "pushl %eax\n"
    "pushl %ecx\n"
    "call _rt_dispatch\n"
    "movl %ebp, %esp\n"
    "popl %ebp\n"
    "movl 4(%esp), %ecx\n"               // the return address
    "leal 8(%esp,%edx), %esp\n"          // drop the index, the return address and the popped arguments
    "jmp *%ecx\n");
