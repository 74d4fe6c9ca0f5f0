// The cameras' maths against Eigen: Euler angles (their rotation rebuilt with Eigen's angle
// axes), quaternion matrices and quaternion slerp. Our matrices are row-vector (a point p
// becomes p M), Eigen's column-vector, so each comparison transposes. Expected differences:
// below the linear threshold (a . b above cos 5 degrees) QuaternionSlerp blends linearly
// where Eigen keeps the arc, so the slerp cases are all farther apart than that.

#include "client/cameras/GameCamera.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

namespace {

Eigen::Quaternionf Unit(float x, float y, float z, float w)
{
    return Eigen::Quaternionf(w, x, y, z).normalized();
}

const Eigen::Quaternionf kCases[] = {
    Unit(0.1f, 0.2f, 0.3f, 0.9f),   Unit(-0.5f, 0.5f, 0.1f, 0.7f), Unit(0.7071068f, 0, 0, 0.7071068f),
    Unit(0, 0.7071068f, 0, 0.7071068f), Unit(0.3f, -0.8f, 0.4f, 0.2f), Unit(0, 0, 1, 0),
};

TEST(CameraMathsReference, EulerAnglesRebuildTheRotation)
{
    for (const Eigen::Quaternionf& q : kCases)
    {
        const float ours[4] = {q.x(), q.y(), q.z(), q.w()};
        float e[3];
        EulerFromQuaternion(ours, e);
        // Column form: Rz(z) Ry(y) Rx(x).
        const Eigen::Matrix3f rebuilt = (Eigen::AngleAxisf(e[2], Eigen::Vector3f::UnitZ()) *
                                         Eigen::AngleAxisf(e[1], Eigen::Vector3f::UnitY()) *
                                         Eigen::AngleAxisf(e[0], Eigen::Vector3f::UnitX()))
                                            .toRotationMatrix();
        const Eigen::Matrix3f expected = q.toRotationMatrix();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(rebuilt(r, c), expected(r, c), 2e-5f) << q.coeffs().transpose() << " " << r << c;
    }
}

TEST(CameraMathsReference, QuaternionMatrixIsEigensTransposed)
{
    for (const Eigen::Quaternionf& q : kCases)
    {
        const float ours[4] = {q.x(), q.y(), q.z(), q.w()};
        Matrix3 m;
        QuaternionToMatrix3(m, ours);
        const Eigen::Matrix3f expected = q.toRotationMatrix();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m[3 * r + c], expected(c, r), 1e-6f);
    }
}

TEST(CameraMathsReference, SlerpFollowsTheShorterArc)
{
    for (size_t i = 0; i + 1 < std::size(kCases); ++i)
    {
        const Eigen::Quaternionf& a = kCases[i];
        const Eigen::Quaternionf& b = kCases[i + 1];
        ASSERT_LT(std::fabs(a.dot(b)), 0.99619f);
        const float qa[4] = {a.x(), a.y(), a.z(), a.w()};
        const float qb[4] = {b.x(), b.y(), b.z(), b.w()};
        for (float t : {0.0f, 0.3f, 0.5f, 0.9f})
        {
            float ours[4];
            QuaternionSlerp(ours, qa, qb, t);
            Eigen::Quaternionf expected = a.slerp(t, b);
            // The same rotation either way round.
            const float sign = expected.dot(Eigen::Quaternionf(ours[3], ours[0], ours[1], ours[2])) < 0 ? -1.0f : 1.0f;
            EXPECT_NEAR(ours[0], sign * expected.x(), 2e-5f) << i << " " << t;
            EXPECT_NEAR(ours[1], sign * expected.y(), 2e-5f) << i << " " << t;
            EXPECT_NEAR(ours[2], sign * expected.z(), 2e-5f) << i << " " << t;
            EXPECT_NEAR(ours[3], sign * expected.w(), 2e-5f) << i << " " << t;
        }
    }
}

} // namespace
