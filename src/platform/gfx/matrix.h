// 4 x 4 float matrices and vectors in the row-vector convention: a point is
// multiplied from the left (p' = p * M), so in Multiply(a, b) a acts first, and
// the translation sits in row 4.
#pragma once

namespace platform::gfx {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Matrix {
    float m[4][4] = {};
};

Matrix Identity();
Matrix Scaling(float sx, float sy, float sz);
Matrix Translation(float x, float y, float z);
// Rotation about z by `angle` radians: (1, 0) goes to (cos, sin), which on a
// screen whose y grows downwards is a clockwise turn.
Matrix RotationZ(float angle);
// a * b: the transform of a followed by that of b.
Matrix Multiply(const Matrix& a, const Matrix& b);
// The inverse and, when asked, the determinant. A singular or non-finite matrix
// gives false and leaves `out` unchanged.
bool Inverse(const Matrix& matrix, Matrix& out, float* determinant = nullptr);
// (v.x, v.y, v.z, 1) * M, divided by the resulting w.
Vector3 TransformCoord(const Vector3& v, const Matrix& matrix);

}  // namespace platform::gfx
