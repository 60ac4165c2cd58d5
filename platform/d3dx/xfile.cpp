// D3DXLoadMeshFromX: .X files (text, binary, compressed) read by Assimp and
// flattened, frame transforms applied, into one mesh with one subset per
// material. Coordinates, texture coordinates and face winding stay as the
// file gives them: .X is left-handed like Direct3D, so Assimp's conversion
// to its right-handed convention is undone on import.
#include "platform/d3dx/files.h"
#include "platform/d3dx/mesh.h"
#include "platform/d3dx/xcheck.h"
#include "platform/d3dx/xtext.h"
#include "platform/d3dx/xzip.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

using platform::d3dx::Mesh;
using platform::d3dx::MeshData;

#if defined(__SANITIZE_ADDRESS__)
// The importer loses some of its own memory when a file breaks off in the
// middle of an object; that is not ours to report in sanitizer runs.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }
#endif

namespace {

struct Placement {
    unsigned mesh;
    aiMatrix4x4 transform;
};

void Collect(const aiNode* node, const aiMatrix4x4& parent, std::vector<Placement>* out, bool isRoot) {
    const aiMatrix4x4 global = parent * node->mTransformation;
    if (!isRoot)
        for (unsigned i = 0; i < node->mNumMeshes; ++i) out->push_back({node->mMeshes[i], global});
    for (unsigned i = 0; i < node->mNumChildren; ++i) Collect(node->mChildren[i], global, out, false);
}

// Every mesh of the scene with the transform of its frame. The importer
// attaches meshes given outside any frame to the root node, replacing the
// root frame's own meshes there (which then belong to no node); both are
// sorted out here: unlisted meshes are the root frame's, and root-listed
// meshes made after all those of the frames below are the frameless ones.
std::vector<Placement> PlaceMeshes(const aiScene* scene) {
    std::vector<Placement> placed;
    const aiNode* root = scene->mRootNode;
    Collect(root, aiMatrix4x4(), &placed, true);
    std::vector<bool> listed(scene->mNumMeshes, false);
    unsigned highestBelow = 0;
    for (const Placement& p : placed) {
        listed[p.mesh] = true;
        highestBelow = std::max(highestBelow, p.mesh + 1);
    }
    bool rootFrameLost = false;
    for (unsigned i = 0; i < root->mNumMeshes; ++i) listed[root->mMeshes[i]] = true;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) rootFrameLost = rootFrameLost || !listed[i];

    std::vector<Placement> rootOwn, frameless;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i)
        if (!listed[i]) rootOwn.push_back({i, root->mTransformation});
    for (unsigned i = 0; i < root->mNumMeshes; ++i) {
        const unsigned m = root->mMeshes[i];
        const bool madeAfterFrames = !placed.empty() && m >= highestBelow;
        if (rootFrameLost || madeAfterFrames) {
            frameless.push_back({m, aiMatrix4x4()});
        } else {
            rootOwn.push_back({m, root->mTransformation});
        }
    }
    // The importer's order: the root frame, the frames below it, then frameless meshes.
    rootOwn.insert(rootOwn.end(), placed.begin(), placed.end());
    rootOwn.insert(rootOwn.end(), frameless.begin(), frameless.end());
    return rootOwn;
}

void AppendFloats(std::string* key, const float* f, int n) { key->append(reinterpret_cast<const char*>(f), n * 4); }

bool Flatten(const aiScene* scene, MeshData* data) {
    bool normals = false, uvs = false;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        normals = normals || scene->mMeshes[i]->HasNormals();
        uvs = uvs || scene->mMeshes[i]->HasTextureCoords(0);
    }
    data->fvf = D3DFVF_XYZ | (normals ? D3DFVF_NORMAL : 0) | (uvs ? D3DFVF_TEX1 : 0);

    std::unordered_map<std::string, DWORD> known;  // vertex bytes -> index, so shared corners stay shared
    for (const Placement& p : PlaceMeshes(scene)) {
        const aiMesh* mesh = scene->mMeshes[p.mesh];
        const bool moved = !p.transform.IsIdentity();
        aiMatrix3x3 normalMatrix(p.transform);
        normalMatrix.Inverse().Transpose();
        std::vector<DWORD> index(mesh->mNumVertices);
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            aiVector3D pos = mesh->mVertices[v];
            if (moved) pos = p.transform * pos;
            std::string key;
            AppendFloats(&key, &pos.x, 3);
            if (normals) {
                aiVector3D n = mesh->HasNormals() ? mesh->mNormals[v] : aiVector3D(0, 0, 0);
                if (moved && mesh->HasNormals()) n = (normalMatrix * n).NormalizeSafe();
                AppendFloats(&key, &n.x, 3);
            }
            if (uvs) {
                const aiVector3D t = mesh->HasTextureCoords(0) ? mesh->mTextureCoords[0][v] : aiVector3D(0, 0, 0);
                AppendFloats(&key, &t.x, 2);
            }
            auto [it, added] = known.emplace(key, (DWORD)known.size());
            if (added) data->vertices.insert(data->vertices.end(), key.begin(), key.end());
            index[v] = it->second;
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            // Polygons become fans from their first corner; points and lines are dropped.
            for (unsigned k = 2; k < face.mNumIndices; ++k) {
                const unsigned corners[3] = {face.mIndices[0], face.mIndices[k - 1], face.mIndices[k]};
                for (unsigned c : corners) {
                    if (c >= mesh->mNumVertices) return false;
                    data->indices.push_back(index[c]);
                }
                data->attributes.push_back(mesh->mMaterialIndex);
            }
        }
    }
    return !data->attributes.empty();
}

struct Material {
    D3DMATERIAL8 d3d{};
    std::string texture;
    bool hasTexture = false;
};

Material ConvertMaterial(const aiMaterial* m) {
    Material out;
    aiColor4D diffuse(0, 0, 0, 1);
    aiColor3D specular(0, 0, 0), emissive(0, 0, 0);
    float power = 0.0f;
    m->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    m->Get(AI_MATKEY_COLOR_SPECULAR, specular);
    m->Get(AI_MATKEY_COLOR_EMISSIVE, emissive);
    m->Get(AI_MATKEY_SHININESS, power);
    out.d3d.Diffuse = {diffuse.r, diffuse.g, diffuse.b, diffuse.a};
    out.d3d.Ambient = {0, 0, 0, 0};
    out.d3d.Specular = {specular.r, specular.g, specular.b, 1.0f};
    out.d3d.Emissive = {emissive.r, emissive.g, emissive.b, 1.0f};
    out.d3d.Power = power;
    // The first texture file the material names, whatever kind the importer
    // guessed from its name.
    for (unsigned i = 0; i < m->mNumProperties && !out.hasTexture; ++i) {
        const aiMaterialProperty* prop = m->mProperties[i];
        aiString name;
        if (std::strcmp(prop->mKey.C_Str(), _AI_MATKEY_TEXTURE_BASE) == 0 &&
            aiGetMaterialString(m, _AI_MATKEY_TEXTURE_BASE, prop->mSemantic, prop->mIndex, &name) == AI_SUCCESS) {
            out.texture = name.C_Str();
            out.hasTexture = true;
        }
    }
    return out;
}

// D3DXMATERIAL records followed by their texture names, which the records point at.
HRESULT MakeMaterialBuffer(const std::vector<Material>& materials, LPD3DXBUFFER* buffer) {
    size_t size = materials.size() * sizeof(D3DXMATERIAL);
    for (const Material& m : materials)
        if (m.hasTexture) size += m.texture.size() + 1;
    HRESULT hr = D3DXCreateBuffer((DWORD)size, buffer);
    if (FAILED(hr)) return hr;
    BYTE* base = static_cast<BYTE*>((*buffer)->GetBufferPointer());
    char* strings = reinterpret_cast<char*>(base + materials.size() * sizeof(D3DXMATERIAL));
    for (size_t i = 0; i < materials.size(); ++i) {
        D3DXMATERIAL record{materials[i].d3d, nullptr};
        if (materials[i].hasTexture) {
            std::memcpy(strings, materials[i].texture.c_str(), materials[i].texture.size() + 1);
            record.pTextureFilename = strings;
            strings += materials[i].texture.size() + 1;
        }
        std::memcpy(base + i * sizeof(D3DXMATERIAL), &record, sizeof record);
    }
    return D3D_OK;
}

// Three entries per face: the face across each edge (corner k to k + 1), or
// 0xFFFFFFFF. Faces meet where their corners share positions.
HRESULT MakeAdjacency(ID3DXMesh* mesh, LPD3DXBUFFER* buffer) {
    const DWORD faces = mesh->GetNumFaces();
    HRESULT hr = D3DXCreateBuffer(faces * 3 * sizeof(DWORD), buffer);
    if (FAILED(hr)) return hr;
    DWORD* adjacency = static_cast<DWORD*>((*buffer)->GetBufferPointer());
    std::fill(adjacency, adjacency + faces * 3, 0xFFFFFFFFu);
    using Key = std::pair<std::string, std::string>;
    auto bytesOf = [](const D3DXVECTOR3& v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
    std::map<Key, std::pair<DWORD, int>> edges;  // directed edge -> (face, edge)
    std::vector<std::array<D3DXVECTOR3, 3>> corners(faces);
    static_cast<Mesh*>(mesh)->ForEachFace([&](DWORD f, const D3DXVECTOR3& a, const D3DXVECTOR3& b,
                                              const D3DXVECTOR3& c) { corners[f] = {a, b, c}; });
    for (DWORD f = 0; f < faces; ++f)
        for (int e = 0; e < 3; ++e) edges.emplace(Key(bytesOf(corners[f][e]), bytesOf(corners[f][(e + 1) % 3])), std::make_pair(f, e));
    for (DWORD f = 0; f < faces; ++f) {
        for (int e = 0; e < 3; ++e) {
            auto it = edges.find(Key(bytesOf(corners[f][(e + 1) % 3]), bytesOf(corners[f][e])));
            if (it != edges.end() && it->second.first != f) adjacency[f * 3 + e] = it->second.first;
        }
    }
    return D3D_OK;
}

}  // namespace

HRESULT D3DXLoadMeshFromX(const char* fileName, DWORD options, IDirect3DDevice8* device, LPD3DXBUFFER* adjacency,
                          LPD3DXBUFFER* materials, DWORD* numMaterials, LPD3DXMESH* mesh) {
    if (adjacency) *adjacency = nullptr;
    if (materials) *materials = nullptr;
    if (numMaterials) *numMaterials = 0;
    if (!mesh) return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    if (!fileName || !device) return D3DERR_INVALIDCALL;

    std::vector<unsigned char> bytes;
    if (!platform::d3dx::ReadGameFile(fileName, &bytes)) return E_FAIL;
    if (bytes.size() < 16 || std::memcmp(bytes.data(), "xof ", 4) != 0) return D3DXERR_INVALIDDATA;
    if (platform::d3dx::IsCompressedX(bytes)) {
        std::vector<unsigned char> expanded;
        if (!platform::d3dx::ExpandCompressedX(bytes, &expanded)) return D3DXERR_INVALIDDATA;
        bytes.swap(expanded);
    }
    if (std::memcmp(bytes.data() + 8, "txt ", 4) == 0) {
        std::string text;
        if (!platform::d3dx::PrepareTextX(std::string(bytes.begin(), bytes.end()), &text)) return D3DXERR_INVALIDDATA;
        bytes.assign(text.begin(), text.end());
    }
    // The importer trusts the file's counts and token lengths.
    if (!platform::d3dx::XFileFitsItself(bytes.data(), bytes.size())) return D3DXERR_INVALIDDATA;

    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(
        bytes.data(), bytes.size(), aiProcess_ConvertToLeftHanded | aiProcess_ValidateDataStructure, "x");
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) return D3DXERR_INVALIDDATA;

    MeshData data;
    if (!Flatten(scene, &data)) return D3DXERR_INVALIDDATA;
    std::vector<Material> converted;
    for (unsigned i = 0; i < scene->mNumMaterials; ++i) converted.push_back(ConvertMaterial(scene->mMaterials[i]));

    ID3DXMesh* made = nullptr;
    HRESULT hr = Mesh::Create(device, options, std::move(data), &made);
    if (FAILED(hr)) return hr;
    LPD3DXBUFFER materialBuffer = nullptr, adjacencyBuffer = nullptr;
    if (materials) hr = MakeMaterialBuffer(converted, &materialBuffer);
    if (SUCCEEDED(hr) && adjacency) hr = MakeAdjacency(made, &adjacencyBuffer);
    if (FAILED(hr)) {
        if (materialBuffer) materialBuffer->Release();
        made->Release();
        return hr;
    }
    if (materials) *materials = materialBuffer;
    if (adjacency) *adjacency = adjacencyBuffer;
    if (numMaterials) *numMaterials = (DWORD)converted.size();
    *mesh = made;
    return D3D_OK;
}
