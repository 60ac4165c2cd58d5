/*
 * Defines the destructor, which leaves the borrowed sound manager alone.
 */
#include "world/GameObject.h"

GameObject::~GameObject() = default;
