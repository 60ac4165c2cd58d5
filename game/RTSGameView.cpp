// The in-game 3D view's camera set-up and its pick ray.
#include "game/RTSGameView.h"

#include "engine/Camera.h"
#include "engine/D3DClass.h"

long RTSGameView::PrepareCamera(Camera& camera) {
    IDirect3DDevice8* d3dDevice = device ? device->GetDevice(adapter) : nullptr;
    // Checked before the camera is touched, since a zero height would divide by zero below.
    if (!d3dDevice || right <= left || bottom <= top) return -1;

    const float aspect = float(right - left) / float(bottom - top);
    camera.SetProjectionParameters(camera.fovy, aspect, camera.znear, camera.zfar);
    d3dDevice->SetTransform(D3DTS_PROJECTION, &camera.projection);

    // A failure from here on leaves the new projection already set on the device.
    if (device->SetViewPort(left, top, WORD(right - left), WORD(bottom - top), adapter) < 0) return -3;
    if (FAILED(d3dDevice->SetTransform(D3DTS_VIEW, &camera.view))) return -4;
    return 0;
}

void RTSGameView::PickRay(const Camera& camera, float u, float v, D3DXVECTOR3* origin, D3DXVECTOR3* direction) {
    D3DXMATRIX inverse;
    // The inverse view's rows hold the camera's right, up and forward axes, then the eye.
    D3DXMatrixInverse(&inverse, nullptr, &camera.view);
    // Dividing by the projection's scales undoes the field of view and aspect. The centre (0.5,
    // 0.5) gives 0 and 0, hence the plain forward axis.
    const float px = (2.0f * u - 1.0f) / camera.projection._11;
    const float py = (2.0f * v - 1.0f) / camera.projection._22;
    *origin = D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
    *direction = D3DXVECTOR3(px * inverse._11 + py * inverse._21 + inverse._31,
                             px * inverse._12 + py * inverse._22 + inverse._32,
                             px * inverse._13 + py * inverse._23 + inverse._33);
}
