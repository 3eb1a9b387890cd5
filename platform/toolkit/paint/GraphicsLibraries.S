// Stand-ins for the functions of the text and drawing libraries (x86-64, System V).
//
// The program is not linked against Pango, Cairo, fontconfig and GLib: with what they load in
// turn (about forty libraries) they would cost every start of the program some 10 ms, including
// the commands that never draw. Each function the program calls is defined here instead, as a
// jump through a slot of its own. A slot starts out pointing at its function's first-call path,
// which keeps the call's argument registers, has GraphicsLibraries.cpp open the libraries and
// fill every slot (waiting, when another thread is already at it), then makes the call. From
// then on a call costs one indirect jump.
//
// The stand-ins are hidden: the libraries, once open, call each other directly.

    .section .note.GNU-stack, "", @progbits

    // The slots, in the order of GraphicsFunctions.inc; the names below are in the same order.
    .section .data.rel.roamlet_graphics_slots, "aw", @progbits
    .p2align 3
    .globl roamlet_graphics_slots
    .hidden roamlet_graphics_slots
roamlet_graphics_slots:

    .section .data.rel.ro.roamlet_graphics_names, "aw", @progbits
    .p2align 3
    .globl roamlet_graphics_names
    .hidden roamlet_graphics_names
roamlet_graphics_names:

    .text

.macro deferred name
    .section .data.rel.roamlet_graphics_slots, "aw", @progbits
.Lslot_\name:
    .quad .Lfirst_\name
    .section .data.rel.ro.roamlet_graphics_names, "aw", @progbits
    .quad .Lname_\name
    .section .rodata.str1.1, "aMS", @progbits, 1
.Lname_\name:
    .asciz "\name"
    .text
    .p2align 4
    .globl \name
    .hidden \name
    .type \name, @function
\name:
    .cfi_startproc
    jmp *.Lslot_\name(%rip)
.Lfirst_\name:
    lea .Lslot_\name(%rip), %r11   // not an argument register: the slot to jump through
    jmp roamlet_graphics_first_call
    .cfi_endproc
    .size \name, . - \name
.endm

#define DEFERRED(name) deferred name
#include "platform/toolkit/paint/GraphicsFunctions.inc"

    // The ends of both tables.
    .section .data.rel.roamlet_graphics_slots, "aw", @progbits
    .globl roamlet_graphics_slots_end
    .hidden roamlet_graphics_slots_end
roamlet_graphics_slots_end:

    .text
    .p2align 4
    .type roamlet_graphics_first_call, @function
// %r11 holds the slot of the function called; the caller's arguments are still in their
// registers (and on the stack, untouched). On entry the stack is 8 bytes past a 16-byte bound.
roamlet_graphics_first_call:
    .cfi_startproc
    push %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    mov %rsp, %rbp
    .cfi_def_cfa_register %rbp
    push %rdi
    push %rsi
    push %rdx
    push %rcx
    push %r8
    push %r9
    push %rax                       // the count of vector arguments of a variadic call
    push %r11
    sub $128, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    call roamlet_graphics_bind
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    add $128, %rsp
    pop %r11
    pop %rax
    pop %r9
    pop %r8
    pop %rcx
    pop %rdx
    pop %rsi
    pop %rdi
    pop %rbp
    .cfi_def_cfa %rsp, 8
    jmp *(%r11)
    .cfi_endproc
    .size roamlet_graphics_first_call, . - roamlet_graphics_first_call
