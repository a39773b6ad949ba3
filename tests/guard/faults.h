// Each function raises one kind of fault, from code that no sanitizer
// instruments.
#pragma once

namespace guardtest {

void StoreThroughNull();
int DivideByZero();
void IllegalInstruction();
// Reads the byte at `address` (give it a page past the end of a truncated
// mapped file for SIGBUS).
int Touch(const volatile char* address);
// Unmasks division by zero in the SSE and x87 control words and divides.
double DivideFloatByZeroTrapped();
// Recurses until the stack runs out.
int OverflowStack();
// Catches an exception and faults inside the catch block.
void FaultWhileHandlingException();
// Sets errno to `value`, then stores through null.
void SetErrnoThenFault(int value);
// Sets the rounding mode, then stores through null.
void SetRoundingThenFault(int mode);

}  // namespace guardtest
