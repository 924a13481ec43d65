// Array allocation: every run-time-sized array of the system comes from this family.
//
// Each allocator returns a zero-filled block indexed from 0 and never fails to its
// caller: when memory cannot be had (or the count is negative) it reports its own
// message ("allocation failure in Vector()", ...) through ErrorAlert, which ends the
// program. Matrices are a table of row pointers plus one block per row.
#pragma once

#include <cstdint>

#include "numerics/color.h"

namespace numerics {

double* Vector(int n);
float* fVector(int n);
int* IVector(int n);
int32_t* LVector(int n);       // "long" of the classic toolbox: 32-bit signed
ColorRecord* CSVector(int n);  // red, green and blue of every element set to 0
int32_t* SIVector(int n);
int16_t* SVector(int n);
unsigned char* BVector(int n);
double** PVector(int n);  // slots start null
int16_t** PSVector(int n);
ColorRecord** PCSVector(int n);
int32_t** PLVector(int n);
int32_t** PSIVector(int n);
unsigned char** PBVector(int n);
double** Matrix(int rows, int cols);
int** IMatrix(int rows, int cols);
float** fMatrix(int rows, int cols);
unsigned char** BMatrix(int rows, int cols);
double*** Tensor(int layers, int rows, int cols);

void FreeVector(double* v);
void FreefVector(float* v);
void FreeIVector(int* v);
void FreeLVector(int32_t* v);
void FreeCSVector(ColorRecord* v);
void FreeSIVector(int32_t* v);
void FreeSVector(int16_t* v);
void FreeBVector(unsigned char* v);
void FreeMatrix(double** m, int rows);
void FreeIMatrix(int** m, int rows);
void FreefMatrix(float** m, int rows);
void FreeTensor(double*** t, int layers, int rows);

}  // namespace numerics
