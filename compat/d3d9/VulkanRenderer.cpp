/*
 * Draws Direct3D 9 device state through Vulkan. A draw reads the device's mirror of states,
 * textures, streams and constants, sends changed bytes up, finds or builds shader modules and a
 * pipeline, and records what differs from the draw before. Work gathers in numbered batches, each
 * with a command buffer, fence, ring and query pool of its own; one batch may run while the next
 * is recorded, and what it uses is freed or reused after its fence. Drawing, copying and
 * presenting hold the renderer's lock and call into cImpl, whose methods take no lock. The Vulkan
 * device is made once and shared by the renderers.
 */
#include "compat/d3d9/VulkanRenderer.h"

#include "compat/d3d9/D3D9Device.h"
#include "compat/d3d9/HlslCompiler.h"
#include "compat/d3d9/ShaderRecord.h"

#include <vulkan/vulkan.h>

#include <dirent.h>
#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <mutex>
#include <unordered_map>

namespace compat::d3d9 {

namespace {

// The process's Vulkan device, made once and kept for the process's life.
struct Context
{
    bool tried = false;
    // Set as the last step of Vk(), so a set-up that stops early leaves it false with the reason
    // in why. The name may already be filled in by then, so test this flag and not the name.
    bool ok = false;
    std::string name;
    std::string why;
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physical = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    uint32_t queueFamily = 0;
    VkPhysicalDeviceMemoryProperties memory{};
    VkPhysicalDeviceLimits limits{};
    bool bc = false;
    bool formats4444 = false; // A4R4G4B4 as it lies in memory
    bool divisor = false;     // instance data shared by several instances
    bool precise = false; // occlusion queries count samples, not only whether any passed
    bool surfaces = false;  // the instance can make window surfaces (the window-surface hook's extensions)
    bool swapchain = false; // ... and the device swap chains on them
    // Vk() replaces this with the 32-bit float form with stencil when the device cannot attach the
    // 24-bit one. InfoOf gives it for the Direct3D depth formats other than the 16-bit ones.
    VkFormat depthStencil = VK_FORMAT_D24_UNORM_S8_UINT;
    PFN_vkCmdPushDescriptorSetKHR pushDescriptors = nullptr;
};

// The driver starts threads of its own (a shader cache writer) that ask for every processor:
// they keep to the processors the starting thread may use, as the process's other threads do.
void KeepDriverThreadsToOurProcessors()
{
    // Reads the calling thread's own processor mask and gives it to each thread the process lists
    // at this moment. A thread that ended meanwhile makes its call fail, which is ignored; a
    // thread started later is not covered, so the function can be called again.
    cpu_set_t mine;
    if (sched_getaffinity(0, sizeof mine, &mine) != 0)
        return;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return;
    while (dirent* entry = readdir(tasks)) {
        // The directory entries "." and ".." convert to 0 and are passed over.
        const long tid = std::strtol(entry->d_name, nullptr, 10);
        if (tid > 0)
            sched_setaffinity(pid_t(tid), sizeof mine, &mine);
    }
    closedir(tasks);
}

// The one hook of the process, made on first use. Vk() reads its extensions once, when the
// instance is made, while PresentTo reads makeSurface at its call. A hook set after the first
// device therefore changes the call but not what the instance is able to do.
WindowSurfaceHook& SurfaceHook()
{
    static WindowSurfaceHook hook;
    return hook;
}

// The window-surface hook's instance extensions, where the loader has every one.
std::vector<const char*> SurfaceExtensions()
{
    // All or nothing: one extension the loader lacks gives an empty list, and the instance is then
    // made without windows. The pointers returned lead into the hook's own strings, so they are
    // good only until the hook is replaced; Vk() uses them at once.
    const WindowSurfaceHook& hook = SurfaceHook();
    if (!hook.makeSurface || hook.instanceExtensions.empty())
        return {};
    uint32_t n = 0;
    vkEnumerateInstanceExtensionProperties(nullptr, &n, nullptr);
    std::vector<VkExtensionProperties> offered(n);
    vkEnumerateInstanceExtensionProperties(nullptr, &n, offered.data());
    std::vector<const char*> names;
    for (const std::string& wanted : hook.instanceExtensions) {
        const bool found = std::any_of(offered.begin(), offered.begin() + n, [&](const VkExtensionProperties& e) {
            return wanted == e.extensionName;
        });
        if (!found)
            return {};
        names.push_back(wanted.c_str());
    }
    return names;
}

// Builds the context on the first call, under call_once, so threads that ask together wait for one
// set-up and then see the same result. An early return leaves ok false, and nothing is tried again
// later: a failed start holds for the life of the process.
Context& Vk()
{
    static Context c;
    static std::once_flag once;
    std::call_once(once, [] {
        c.tried = true;
        VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
        app.pApplicationName = "quillmoor";
        app.apiVersion = VK_API_VERSION_1_3;
        VkInstanceCreateInfo ici{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
        ici.pApplicationInfo = &app;
        const std::vector<const char*> surfaceExtensions = SurfaceExtensions();
        ici.enabledExtensionCount = uint32_t(surfaceExtensions.size());
        ici.ppEnabledExtensionNames = surfaceExtensions.data();
        c.surfaces = !surfaceExtensions.empty();
        if (c.surfaces && vkCreateInstance(&ici, nullptr, &c.instance) != VK_SUCCESS) {
            // Without windows, rather than without drawing.
            c.surfaces = false;
            ici.enabledExtensionCount = 0;
        }
        if (!c.surfaces && vkCreateInstance(&ici, nullptr, &c.instance) != VK_SUCCESS) {
            c.why = "no Vulkan loader or driver";
            return;
        }
        uint32_t n = 0;
        vkEnumeratePhysicalDevices(c.instance, &n, nullptr);
        std::vector<VkPhysicalDevice> devices(n);
        vkEnumeratePhysicalDevices(c.instance, &n, devices.data());
        // A graphics card first, the software device else.
        int best = -1;
        // Pass 0 takes the first device that is not a processor device, pass 1 the first that is.
        // Both passes ask for Vulkan 1.3, whose dynamic rendering is used instead of render pass
        // objects, and for push descriptors, through which the textures and constants of a draw
        // are bound.
        for (int pass = 0; pass < 2 && best < 0; ++pass)
            for (uint32_t i = 0; i < n && best < 0; ++i) {
                VkPhysicalDeviceProperties p;
                vkGetPhysicalDeviceProperties(devices[i], &p);
                const bool gpu = p.deviceType != VK_PHYSICAL_DEVICE_TYPE_CPU;
                if (p.apiVersion < VK_API_VERSION_1_3 || gpu != (pass == 0))
                    continue;
                uint32_t extensions = 0;
                vkEnumerateDeviceExtensionProperties(devices[i], nullptr, &extensions, nullptr);
                std::vector<VkExtensionProperties> list(extensions);
                vkEnumerateDeviceExtensionProperties(devices[i], nullptr, &extensions, list.data());
                bool push = false;
                for (const auto& e : list) {
                    push |= std::strcmp(e.extensionName, VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME) == 0;
                    c.formats4444 |= std::strcmp(e.extensionName, VK_EXT_4444_FORMATS_EXTENSION_NAME) == 0;
                    c.divisor |= std::strcmp(e.extensionName, VK_EXT_VERTEX_ATTRIBUTE_DIVISOR_EXTENSION_NAME) == 0;
                    c.swapchain |= std::strcmp(e.extensionName, VK_KHR_SWAPCHAIN_EXTENSION_NAME) == 0;
                }
                // The three flags were gathered while looking at this device. When it is passed
                // over they must be cleared, or the device chosen later would seem to have
                // extensions that belong to this one.
                if (push)
                    best = int(i);
                else
                    c.formats4444 = c.divisor = c.swapchain = false;
            }
        if (best < 0) {
            c.why = "no Vulkan 1.3 device with push descriptors";
            return;
        }
        c.physical = devices[size_t(best)];
        VkPhysicalDeviceProperties props;
        vkGetPhysicalDeviceProperties(c.physical, &props);
        c.name = props.deviceName;
        c.limits = props.limits;
        vkGetPhysicalDeviceMemoryProperties(c.physical, &c.memory);
        uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(c.physical, &families, nullptr);
        std::vector<VkQueueFamilyProperties> fams(families);
        vkGetPhysicalDeviceQueueFamilyProperties(c.physical, &families, fams.data());
        // The first graphics family serves drawing, copies and presents alike. Whether it can
        // present to a given window can be asked only once there is a surface, so PresentTo does
        // that.
        bool found = false;
        for (uint32_t i = 0; i < families && !found; ++i)
            if (fams[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
                c.queueFamily = i;
                found = true;
            }
        if (!found) {
            c.why = "no graphics queue";
            return;
        }
        VkPhysicalDeviceFeatures supported{};
        vkGetPhysicalDeviceFeatures(c.physical, &supported);
        c.bc = supported.textureCompressionBC;
        // Only features the device reports are asked for, because vkCreateDevice fails when asked
        // for one that is missing.
        VkPhysicalDeviceFeatures features{};
        features.textureCompressionBC = supported.textureCompressionBC;
        features.fillModeNonSolid = supported.fillModeNonSolid;
        features.samplerAnisotropy = supported.samplerAnisotropy;
        features.independentBlend = supported.independentBlend;
        features.occlusionQueryPrecise = supported.occlusionQueryPrecise;
        c.precise = supported.occlusionQueryPrecise;
        VkPhysicalDevice4444FormatsFeaturesEXT f4444{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_4444_FORMATS_FEATURES_EXT};
        // Having the extension does not yet mean having the feature, so the device is asked. From
        // here on formats4444 tells whether A4R4G4B4 itself can be used. The structure the query
        // filled is handed on to device creation below, with the A4B4G4R4 order switched off
        // because no format here uses it.
        if (c.formats4444) {
            VkPhysicalDeviceFeatures2 query{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
            query.pNext = &f4444;
            vkGetPhysicalDeviceFeatures2(c.physical, &query);
            c.formats4444 = f4444.formatA4R4G4B4;
            f4444.formatA4B4G4R4 = VK_FALSE;
        }
        VkPhysicalDeviceVertexAttributeDivisorFeaturesEXT fDivisor{
            VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VERTEX_ATTRIBUTE_DIVISOR_FEATURES_EXT};
        // The extension and the feature are again two questions. PipelineFor writes only divisors
        // above 1, so the zero divisor stays off. pNext is cleared because this structure ends the
        // chain given to device creation.
        if (c.divisor) {
            VkPhysicalDeviceFeatures2 query{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2};
            query.pNext = &fDivisor;
            vkGetPhysicalDeviceFeatures2(c.physical, &query);
            c.divisor = fDivisor.vertexAttributeInstanceRateDivisor;
            fDivisor.vertexAttributeInstanceRateZeroDivisor = VK_FALSE;
            fDivisor.pNext = nullptr;
        }
        VkPhysicalDeviceVulkan13Features v13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
        v13.dynamicRendering = VK_TRUE;
        // tail points at the place where the next structure is hung: v13 first, then the 4444
        // structure if it is used, then the divisor one. Leaving out the middle one still gives a
        // whole chain.
        void** tail = &v13.pNext;
        if (c.formats4444) {
            *tail = &f4444;
            tail = &f4444.pNext;
        }
        if (c.divisor)
            *tail = &fDivisor;
        const float priority = 1.0f;
        VkDeviceQueueCreateInfo qci{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        qci.queueFamilyIndex = c.queueFamily;
        qci.queueCount = 1;
        qci.pQueuePriorities = &priority;
        std::vector<const char*> extensions = {VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME};
        if (c.formats4444)
            extensions.push_back(VK_EXT_4444_FORMATS_EXTENSION_NAME);
        if (c.divisor)
            extensions.push_back(VK_EXT_VERTEX_ATTRIBUTE_DIVISOR_EXTENSION_NAME);
        // A swap chain needs both halves, the device extension and an instance that can make
        // surfaces. PresentTo tests this one flag for the two.
        c.swapchain = c.swapchain && c.surfaces;
        if (c.swapchain)
            extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
        VkDeviceCreateInfo dci{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
        dci.pNext = &v13;
        dci.queueCreateInfoCount = 1;
        dci.pQueueCreateInfos = &qci;
        dci.enabledExtensionCount = uint32_t(extensions.size());
        dci.ppEnabledExtensionNames = extensions.data();
        dci.pEnabledFeatures = &features;
        if (vkCreateDevice(c.physical, &dci, nullptr, &c.device) != VK_SUCCESS) {
            c.why = "the Vulkan device could not be opened";
            return;
        }
        KeepDriverThreadsToOurProcessors();
        vkGetDeviceQueue(c.device, c.queueFamily, 0, &c.queue);
        c.pushDescriptors =
            reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(vkGetDeviceProcAddr(c.device, "vkCmdPushDescriptorSetKHR"));
        // Vulkan requires a device to support at least one of the two combined formats as an
        // attachment, so no third choice is tested.
        VkFormatProperties fp;
        vkGetPhysicalDeviceFormatProperties(c.physical, VK_FORMAT_D24_UNORM_S8_UINT, &fp);
        if (!(fp.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT))
            c.depthStencil = VK_FORMAT_D32_SFLOAT_S8_UINT;
        // Without this entry point no draw could bind its constants or textures, so a null pointer
        // counts as having no device.
        c.ok = c.pushDescriptors != nullptr;
    });
    return c;
}

// Gives the first memory type that the resource allows (its bit is set in bits) and that has every
// wanted flag. Failing that, the first allowed type is taken, so a request for device-local memory
// still gets memory where no such type fits. With bits 0b0110 and only type 2 host-visible, a
// host-visible request gives 2.
uint32_t MemoryType(uint32_t bits, VkMemoryPropertyFlags wanted)
{
    const Context& c = Vk();
    for (uint32_t i = 0; i < c.memory.memoryTypeCount; ++i)
        if ((bits & (1u << i)) && (c.memory.memoryTypes[i].propertyFlags & wanted) == wanted)
            return i;
    for (uint32_t i = 0; i < c.memory.memoryTypeCount; ++i)
        if (bits & (1u << i))
            return i;
    return 0;
}

// How a Direct3D format lives on the Vulkan device.
struct FormatInfo
{
    VkFormat format = VK_FORMAT_UNDEFINED;
    // Used for the views that shaders sample. Attachment views take kIdentity instead, since
    // Vulkan allows no swizzle on an attachment.
    VkComponentMapping swizzle{VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                               VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY};
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    uint32_t texelBytes = 0; // bytes a texel (or a 4x4 block)
    bool block = false;
    // False for the depth formats: Upload and Download then clear the level's flag and move no
    // bytes, so depth contents stay on the device.
    bool cpuLayoutMatches = true; // the memory of a level is the image's texel layout
};

// Maps a Direct3D format to a Vulkan one of the same memory layout (depth formats aside), with a
// swizzle that fills in the channels Direct3D reads as fixed values. A format without a case stays
// VK_FORMAT_UNDEFINED, which MakeImage refuses. Some cases depend on what the device offers and go
// through Vk(), so the first such call may build the context.
FormatInfo InfoOf(D3DFORMAT f)
{
    constexpr auto R = VK_COMPONENT_SWIZZLE_R, G = VK_COMPONENT_SWIZZLE_G, B = VK_COMPONENT_SWIZZLE_B,
                   A = VK_COMPONENT_SWIZZLE_A, ONE = VK_COMPONENT_SWIZZLE_ONE, ZERO = VK_COMPONENT_SWIZZLE_ZERO;
    FormatInfo i;
    auto set = [&](VkFormat format, uint32_t bytes, VkComponentMapping swizzle = {}) {
        i.format = format;
        i.texelBytes = bytes;
        // Identity is 0 in Vulkan, so a swizzle that was left out is all zero and the default
        // mapping stays.
        if (swizzle.r || swizzle.g || swizzle.b || swizzle.a)
            i.swizzle = swizzle;
    };
    switch (f) {
    case D3DFMT_A8R8G8B8: set(VK_FORMAT_B8G8R8A8_UNORM, 4); break;
    case D3DFMT_X8R8G8B8: set(VK_FORMAT_B8G8R8A8_UNORM, 4, {R, G, B, ONE}); break;
    case D3DFMT_A8B8G8R8: set(VK_FORMAT_R8G8B8A8_UNORM, 4); break;
    case D3DFMT_X8B8G8R8: set(VK_FORMAT_R8G8B8A8_UNORM, 4, {R, G, B, ONE}); break;
    case D3DFMT_R5G6B5: set(VK_FORMAT_R5G6B5_UNORM_PACK16, 2); break;
    case D3DFMT_A1R5G5B5: set(VK_FORMAT_A1R5G5B5_UNORM_PACK16, 2); break;
    case D3DFMT_X1R5G5B5: set(VK_FORMAT_A1R5G5B5_UNORM_PACK16, 2, {R, G, B, ONE}); break;
    // A4R4G4B4 holds alpha in the top nibble; without the format of that layout, as B4G4R4A4
    // its channels come out exchanged.
    case D3DFMT_A4R4G4B4:
        // The texel 0xF840 has alpha F, red 8, green 4 and blue 0. Read as B4G4R4A4 it gives B =
        // F, G = 8, R = 4 and A = 0. Taking red from G, green from R, blue from A and alpha from B
        // puts each channel back in its place.
        if (Vk().formats4444)
            set(VK_FORMAT_A4R4G4B4_UNORM_PACK16, 2);
        else
            set(VK_FORMAT_B4G4R4A4_UNORM_PACK16, 2, {G, R, A, B});
        break;
    case D3DFMT_X4R4G4B4:
        if (Vk().formats4444)
            set(VK_FORMAT_A4R4G4B4_UNORM_PACK16, 2, {R, G, B, ONE});
        else
            set(VK_FORMAT_B4G4R4A4_UNORM_PACK16, 2, {G, R, A, ONE});
        break;
    case D3DFMT_A2B10G10R10: set(VK_FORMAT_A2B10G10R10_UNORM_PACK32, 4); break;
    case D3DFMT_A2R10G10B10: set(VK_FORMAT_A2R10G10B10_UNORM_PACK32, 4); break;
    case D3DFMT_G16R16: set(VK_FORMAT_R16G16_UNORM, 4, {R, G, ONE, ONE}); break;
    case D3DFMT_A16B16G16R16: set(VK_FORMAT_R16G16B16A16_UNORM, 8); break;
    // Luminance formats store one channel that is read as red, green and blue alike. A8 is the
    // opposite case: it holds alpha alone and its colour reads as black.
    case D3DFMT_L8: set(VK_FORMAT_R8_UNORM, 1, {R, R, R, ONE}); break;
    case D3DFMT_A8: set(VK_FORMAT_R8_UNORM, 1, {ZERO, ZERO, ZERO, R}); break;
    case D3DFMT_A8L8: set(VK_FORMAT_R8G8_UNORM, 2, {R, R, R, G}); break;
    case D3DFMT_L16: set(VK_FORMAT_R16_UNORM, 2, {R, R, R, ONE}); break;
    case D3DFMT_V8U8: set(VK_FORMAT_R8G8_SNORM, 2, {R, G, ONE, ONE}); break;
    case D3DFMT_R16F: set(VK_FORMAT_R16_SFLOAT, 2, {R, ONE, ONE, ONE}); break;
    case D3DFMT_G16R16F: set(VK_FORMAT_R16G16_SFLOAT, 4, {R, G, ONE, ONE}); break;
    case D3DFMT_A16B16G16R16F: set(VK_FORMAT_R16G16B16A16_SFLOAT, 8); break;
    case D3DFMT_R32F: set(VK_FORMAT_R32_SFLOAT, 4, {R, ONE, ONE, ONE}); break;
    case D3DFMT_G32R32F: set(VK_FORMAT_R32G32_SFLOAT, 8, {R, G, ONE, ONE}); break;
    case D3DFMT_A32B32G32R32F: set(VK_FORMAT_R32G32B32A32_SFLOAT, 16); break;
    // For block formats texelBytes counts a whole 4 x 4 block. A DXT1 level 10 texels wide has (10
    // + 3) / 4 = 3 blocks a row, which is 24 bytes.
    case D3DFMT_DXT1:
        set(VK_FORMAT_BC1_RGBA_UNORM_BLOCK, 8);
        i.block = true;
        break;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
        set(VK_FORMAT_BC2_UNORM_BLOCK, 16);
        i.block = true;
        break;
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
        set(VK_FORMAT_BC3_UNORM_BLOCK, 16);
        i.block = true;
        break;
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        set(VK_FORMAT_D16_UNORM, 2);
        i.aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
        i.cpuLayoutMatches = false;
        break;
    // The depth formats that are made to be read as textures give their depth in all four
    // channels, so a shader finds it whichever one it reads.
    case D3DFMT_DF16:
        set(VK_FORMAT_D16_UNORM, 2, {R, R, R, R});
        i.aspect = VK_IMAGE_ASPECT_DEPTH_BIT;
        i.cpuLayoutMatches = false;
        break;
    case D3DFMT_INTZ:
    case D3DFMT_DF24:
    case D3DFMT_RAWZ:
        set(Vk().depthStencil, 4, {R, R, R, R});
        i.aspect = VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
        i.cpuLayoutMatches = false;
        break;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D24FS8:
    case D3DFMT_D32:
    case D3DFMT_D32F_LOCKABLE:
    case D3DFMT_D15S1:
        set(Vk().depthStencil, 4);
        i.aspect = VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
        i.cpuLayoutMatches = false;
        break;
    default: break;
    }
    return i;
}

// The sRGB form of an 8-bit colour format; undefined for others.
VkFormat SrgbOf(VkFormat f)
{
    // Three places rest on this list: MakeImage makes the images mutable whose format has an sRGB
    // form, and SampledView and AttachmentView make the second view. VK_FORMAT_UNDEFINED is 0, so
    // the result can be tested as a condition. A format added here needs no change there.
    switch (f) {
    case VK_FORMAT_B8G8R8A8_UNORM: return VK_FORMAT_B8G8R8A8_SRGB;
    case VK_FORMAT_R8G8B8A8_UNORM: return VK_FORMAT_R8G8B8A8_SRGB;
    case VK_FORMAT_BC1_RGBA_UNORM_BLOCK: return VK_FORMAT_BC1_RGBA_SRGB_BLOCK;
    case VK_FORMAT_BC2_UNORM_BLOCK: return VK_FORMAT_BC2_SRGB_BLOCK;
    case VK_FORMAT_BC3_UNORM_BLOCK: return VK_FORMAT_BC3_SRGB_BLOCK;
    default: return VK_FORMAT_UNDEFINED;
    }
}

constexpr VkComponentMapping kIdentity{VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY,
                                       VK_COMPONENT_SWIZZLE_IDENTITY, VK_COMPONENT_SWIZZLE_IDENTITY};

// One Direct3D texture or stand-alone surface on the device: the image, its memory and the views
// made of it. The type has no destructor and is copied by plain assignment, so two copies hold the
// same handles. When one is moved to a retired list the other must be erased or reset, or the
// handles would be freed twice.
struct Image
{
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    FormatInfo info;
    VkImageType type = VK_IMAGE_TYPE_2D;
    VkImageViewType viewType = VK_IMAGE_VIEW_TYPE_2D;
    uint32_t width = 1, height = 1, depth = 1, mips = 1, layers = 1;
    // Direct3D level indices are divided by this count and not by mips. A 256 x 256 texture with
    // generated levels may have cpuMips 1 and mips 9; dividing by 9 would put its faces and levels
    // in the wrong places.
    uint32_t cpuMips = 1;     // levels a layer has in memory (fewer than mips with generated ones)
    bool generateMips = false; // a texture of D3DUSAGE_AUTOGENMIPMAP: levels past the first made from it
    bool mipsStale = false;    // the first level changed since they were made
    VkImageView sampled = VK_NULL_HANDLE;
    VkImageView sampledSrgb = VK_NULL_HANDLE; // made when a sampler first asks for sRGB
    // An sRGB view has bit 0x8000 set in its key as well, so both forms of one level can be kept
    // side by side.
    std::unordered_map<uint32_t, VkImageView> attachments; // layer << 16 | mip
    // Borrowed from the Direct3D object: the pointer is good only while that object lives, and
    // Forget is what drops the image for it.
    std::vector<cLevel>* levels = nullptr;                 // layer * mips + mip (textures)
    // Borrowed too. For an image that holds a gamma-ramped frame it is set just for the upload and
    // cleared again, because the level belongs to the caller of PresentTo.
    cLevel* own = nullptr;                                 // the one level of a stand-alone surface
    D3DFORMAT d3dFormat = 0;
    VkFormatFeatureFlags features = 0; // the format's optimal-tiling features, read when made
    // Depth images: writes counted (draws that may write depth or stencil, clears, uploads), and
    // the copy shaders sample while the image is the depth target, with the count it was taken at.
    uint64_t depthWrites = 0;
    Image* depthCopy = nullptr;
    uint64_t depthCopiedAt = 0;

    // Counts the levels that exist in CPU memory; levels that GenerateMips makes on the device are
    // not among them and have no cLevel.
    size_t LevelCount() const { return levels ? levels->size() : 1; }
    cLevel& Level(size_t index) { return levels ? (*levels)[index] : *own; }
};

// A Vulkan buffer with its memory, mapped for as long as the buffer lives. It is copied by plain
// assignment like Image. Free releases the handles and resets the value, so freeing an empty
// buffer does nothing.
struct Buffer
{
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;
    // The size that was asked for, even where MakeBuffer had to make the buffer larger. Spares are
    // looked up by it, so it must equal what the next request will name.
    uint64_t size = 0;
    VkBufferUsageFlags usage = 0;
    // Compared with done to see whether the device may still read the buffer: with usedIn 7 and
    // done 6 it may, so new bytes must not be written over the old ones.
    uint64_t usedIn = 0; // the batch that last read it
};

// The levels, shape and kind of a texture or stand-alone surface.
bool Describe(cObjectBase* owner, Image& out, D3DFORMAT& format)
{
    // Finds the concrete Direct3D type and borrows its level list; nothing is made on the device
    // yet. A cube's list holds the levels of six faces, so its mip count comes from mLevelCount,
    // while for the other textures the list's size is the count. An object that is none of the
    // four, null included, gives false.
    if (auto* t = dynamic_cast<cTexture*>(owner)) {
        format = t->mFormat;
        out.levels = &t->mLevels;
        out.mips = uint32_t(t->mLevels.size());
        out.generateMips = (t->mUsage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    } else if (auto* c = dynamic_cast<cCubeTexture*>(owner)) {
        format = c->mFormat;
        out.levels = &c->mLevels;
        out.mips = c->mLevelCount;
        out.layers = 6;
        out.generateMips = (c->mUsage & D3DUSAGE_AUTOGENMIPMAP) != 0;
        out.viewType = VK_IMAGE_VIEW_TYPE_CUBE;
    } else if (auto* v = dynamic_cast<cVolumeTexture*>(owner)) {
        format = v->mFormat;
        out.levels = &v->mLevels;
        out.mips = uint32_t(v->mLevels.size());
        out.type = VK_IMAGE_TYPE_3D;
        out.viewType = VK_IMAGE_VIEW_TYPE_3D;
    } else if (auto* s = dynamic_cast<cSurface*>(owner)) {
        format = s->mDesc.Format;
        out.own = &s->mOwn;
        out.mips = 1;
    } else
        return false;
    return true;
}

// Direct3D numbers its comparisons from 1 to 8 in the order in which Vulkan numbers them from 0 to
// 7, so 4 (less or equal) becomes 3. A value outside that range lets everything pass.
uint32_t Compare(uint32_t d3d) { return d3d >= 1 && d3d <= 8 ? d3d - 1 : uint32_t(VK_COMPARE_OP_ALWAYS); }
// The eight stencil operations also run in the same order, one apart: 3 (replace) becomes 2. A
// value outside the range keeps what the stencil holds.
uint32_t StencilOp(uint32_t d3d) { return d3d >= 1 && d3d <= 8 ? d3d - 1 : uint32_t(VK_STENCIL_OP_KEEP); }

VkBlendFactor BlendFactor(uint32_t d3d)
{
    // Codes 12 and 13 have no case because each names a pair of factors; PipelineFor takes them
    // apart before it calls this for the colour factors. A code without a case counts as one.
    switch (d3d) {
    case 1: return VK_BLEND_FACTOR_ZERO;
    case 2: return VK_BLEND_FACTOR_ONE;
    case 3: return VK_BLEND_FACTOR_SRC_COLOR;
    case 4: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case 5: return VK_BLEND_FACTOR_SRC_ALPHA;
    case 6: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case 7: return VK_BLEND_FACTOR_DST_ALPHA;
    case 8: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case 9: return VK_BLEND_FACTOR_DST_COLOR;
    case 10: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case 11: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    case 14: return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case 15: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    default: return VK_BLEND_FACTOR_ONE;
    }
}

VkBlendOp BlendOp(uint32_t d3d)
{
    // Add is 1 in Direct3D and is also the answer for a code without a case.
    switch (d3d) {
    case 2: return VK_BLEND_OP_SUBTRACT;
    case 3: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case 4: return VK_BLEND_OP_MIN;
    case 5: return VK_BLEND_OP_MAX;
    default: return VK_BLEND_OP_ADD;
    }
}

VkFormat AttributeFormat(uint8_t type)
{
    // D3DCOLOR lies in memory as blue, green, red, alpha, so the B8G8R8A8 format hands the shader
    // red in x. The scaled formats turn whole numbers into floats of the same value: the byte 200
    // reads as 200.0 from UBYTE4 and as 200 / 255 from UBYTE4N.
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return VK_FORMAT_R32_SFLOAT;
    case D3DDECLTYPE_FLOAT2: return VK_FORMAT_R32G32_SFLOAT;
    case D3DDECLTYPE_FLOAT3: return VK_FORMAT_R32G32B32_SFLOAT;
    case D3DDECLTYPE_FLOAT4: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case D3DDECLTYPE_D3DCOLOR: return VK_FORMAT_B8G8R8A8_UNORM;
    case D3DDECLTYPE_UBYTE4: return VK_FORMAT_R8G8B8A8_USCALED;
    case D3DDECLTYPE_SHORT2: return VK_FORMAT_R16G16_SSCALED;
    case D3DDECLTYPE_SHORT4: return VK_FORMAT_R16G16B16A16_SSCALED;
    case D3DDECLTYPE_UBYTE4N: return VK_FORMAT_R8G8B8A8_UNORM;
    case D3DDECLTYPE_SHORT2N: return VK_FORMAT_R16G16_SNORM;
    case D3DDECLTYPE_SHORT4N: return VK_FORMAT_R16G16B16A16_SNORM;
    case D3DDECLTYPE_USHORT2N: return VK_FORMAT_R16G16_UNORM;
    case D3DDECLTYPE_USHORT4N: return VK_FORMAT_R16G16B16A16_UNORM;
    case D3DDECLTYPE_UDEC3: return VK_FORMAT_A2B10G10R10_USCALED_PACK32;
    case D3DDECLTYPE_DEC3N: return VK_FORMAT_A2B10G10R10_SNORM_PACK32;
    case D3DDECLTYPE_FLOAT16_2: return VK_FORMAT_R16G16_SFLOAT;
    case D3DDECLTYPE_FLOAT16_4: return VK_FORMAT_R16G16B16A16_SFLOAT;
    default: return VK_FORMAT_UNDEFINED;
    }
}

// The format of vertex data a shader reads as integers (its int4 blend indices): the whole
// numbers the data holds; undefined for types that hold no whole numbers.
VkFormat IntegerAttributeFormat(uint8_t type)
{
    // Vulkan does not convert between float and integer vertex inputs, so an input the shader
    // declares as integer needs one of these formats. Draw refuses the draw when this gives
    // undefined.
    switch (type) {
    case D3DDECLTYPE_UBYTE4: return VK_FORMAT_R8G8B8A8_UINT;
    case D3DDECLTYPE_SHORT2: return VK_FORMAT_R16G16_SINT;
    case D3DDECLTYPE_SHORT4: return VK_FORMAT_R16G16B16A16_SINT;
    default: return VK_FORMAT_UNDEFINED;
    }
}

VkPrimitiveTopology Topology(D3DPRIMITIVETYPE type)
{
    switch (type) {
    case D3DPT_POINTLIST: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case D3DPT_LINELIST: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case D3DPT_LINESTRIP: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_FAN;
    default: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    }
}

VkSamplerAddressMode Address(uint32_t d3d)
{
    // Codes without a case, 1 (wrap) among them, repeat the texture.
    switch (d3d) {
    case 2: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case 3: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    case 4: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    case 5: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    default: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    }
}

// What the pipeline of a draw depends on, compared as bytes.
struct PipelineKey
{
    // Because the key is compared and looked up as raw bytes, it must be zeroed with memset before
    // it is filled: unused array places and any padding would otherwise differ between equal
    // states. Draw also leaves at zero what has no effect, such as the blend factors while
    // blending is off, so that such draws share one pipeline.
    uint64_t vs, ps;
    uint32_t topology, colourCount, colourFormats[4], depthFormat;
    uint32_t cull, fill, zenable, zwrite, zfunc;
    uint32_t stencil, stencilFunc, stencilFail, stencilZFail, stencilPass;
    uint32_t twoSided, ccwFunc, ccwFail, ccwZFail, ccwPass;
    uint32_t blend, srcBlend, dstBlend, blendOp, separateAlpha, srcAlpha, dstAlpha, alphaOp;
    uint32_t writeMasks[4];
    // The bits of two floats, kept just as the render states hold them; PipelineFor turns them
    // back into numbers.
    uint32_t depthBias, slopeBias;
    uint32_t attributeCount;
    struct
    {
        uint32_t location, binding, format, offset;
    } attributes[16];
    uint32_t bindingCount;
    struct
    {
        uint32_t binding, stride, instance; // instance: 0 per vertex, else the instances an element serves
    } bindings[16];
};

// The record stays beside the module because its register list tells Draw which vertex inputs,
// samplers and constants the code reads.
struct ShaderModule
{
    VkShaderModule module = VK_NULL_HANDLE;
    ShaderRecord record;
};


// The fixed-function vertex stage's constant registers (draws without a vertex shader).
constexpr uint32_t kFixedViewport = 0;   // x, y, width, height
constexpr uint32_t kFixedWorldView = 1;  // rows of world x view
constexpr uint32_t kFixedProjection = 5; // rows of the projection
constexpr uint32_t kFixedNormal = 9;     // rows of the inverse transpose of world x view (3)
constexpr uint32_t kFixedMaterial = 12;  // diffuse, ambient, specular, emissive
constexpr uint32_t kFixedValues = 16;    // power, fog start, fog end, fog density
constexpr uint32_t kFixedAmbient = 17;   // the global ambient colour
// Stage s starts at 18 + 4 * s, so stage 7 takes registers 46 to 49 and the lights begin right
// after it.
constexpr uint32_t kFixedTexture = 18;   // rows of the texture transforms of stages 0-7 (4 each)
// Light i starts at 50 + 7 * i: light 2 has registers 64 to 70. A disabled light keeps its place,
// so the number of a light's registers does not depend on which others are on.
constexpr uint32_t kFixedLight = 50;     // per light: diffuse, specular, ambient, position and range,
                                         // direction and falloff, attenuations and cos(theta / 2),
                                         // cos(phi / 2)
constexpr uint32_t kFixedLightRegisters = 7;
// The size of the array that the generated shader declares at c0 and that FixedVertexConstants
// fills. The uniform block has 256 float registers, so the sum must stay within that.
constexpr uint32_t kFixedRegisters = kFixedLight + kFixedLightRegisters * kFixedLights;

float StateFloat(const uint32_t* states, uint32_t state)
{
    // Direct3D keeps its float render states as bits in a 32-bit word. memcpy reads them back
    // without breaking the aliasing rules.
    float f;
    std::memcpy(&f, &states[state], 4);
    return f;
}

// The enabled lights, in order.
std::vector<uint32_t> EnabledLights(const DeviceMirror& mirror)
{
    // The lights come out by index, so one set of enabled lights gives one shader text and finds
    // the same compiled shader again.
    std::vector<uint32_t> on;
    for (uint32_t i = 0; i < kFixedLights; ++i)
        if (mirror.lightOn[i])
            on.push_back(i);
    return on;
}

// Draws without a vertex shader, as Direct3D's fixed-function vertex stage: pre-transformed
// positions (POSITIONT) from the viewport's pixels into clip space with their 1/w; others
// through world x view and the projection, lit per vertex when lighting is on (the material,
// or the vertex colours it names, under the global ambient and up to 8 lights), with vertex
// fog in the specular alpha, and each texture stage's coordinates taken or generated (camera
// space normal, position or reflection vector) and transformed by its texture transform.
// The registers are the kFixed* ones.
std::string FixedVertexText(const cVertexDeclaration* declaration, const DeviceMirror& mirror)
{
    // The text built here is also the key under which Generated keeps the compiled shader. So what
    // changes the shape of the code (the inputs there are, lighting, the fog mode, the kinds of
    // lights) is written into the text, while matrices, colours and distances are read from
    // registers and cost no new shader. In has, places 0 and 1 stand for the two colours and 2 to
    // 9 for the texture coordinate sets.
    bool has[16] = {};
    uint32_t texcoordType[8] = {};
    bool transformed = false, normal = false;
    for (const D3DVERTEXELEMENT9& e : declaration->mElements) {
        if (e.Stream >= kMirrorStreams)
            continue;
        if (e.Usage == D3DDECLUSAGE_POSITIONT)
            transformed = true;
        else if (e.Usage == D3DDECLUSAGE_NORMAL && e.UsageIndex == 0)
            normal = true;
        else if (e.Usage == D3DDECLUSAGE_COLOR && e.UsageIndex < 2)
            has[e.UsageIndex] = true;
        else if (e.Usage == D3DDECLUSAGE_TEXCOORD && e.UsageIndex < 8) {
            has[2 + e.UsageIndex] = true;
            texcoordType[e.UsageIndex] = e.Type;
        }
    }
    const uint32_t* rs = mirror.renderStates;
    // Vertices that come already transformed skip both lighting and fog. Their specular alpha is
    // passed on as it is, and FixedPixelText reads it as the fog factor.
    const bool lighting = !transformed && rs[D3DRS_LIGHTING] != 0;
    const bool fog = !transformed && rs[D3DRS_FOGENABLE] != 0;
    // The table mode wins when both are set, and it is worked out per vertex here just as the
    // vertex mode is.
    const uint32_t fogMode = rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
    auto C = [](uint32_t r) { return "C[" + std::to_string(r) + "]"; };
    std::string text = "float4 C[" + std::to_string(kFixedRegisters) + "] : register(c0);\n"
                       "struct Out { float4 p : POSITION; float4 c0 : COLOR0; float4 c1 : COLOR1;";
    // All eight coordinates are written whatever the stages use, because FixedPixelText declares
    // all eight as inputs and the two texts have to fit together without knowing of each other.
    for (int t = 0; t < 8; ++t)
        text += " float4 t" + std::to_string(t) + " : TEXCOORD" + std::to_string(t) + ";";
    // Row multiplies a row vector by the matrix whose four rows start at register r, which is how
    // Direct3D lays out its matrices. A transform handed over as columns would come out
    // transposed.
    text += " };\nfloat4 Row(float4 v, int r) { return v.x * C[r] + v.y * C[r + 1] + v.z * C[r + 2] + v.w * C[r + 3]; }\n";
    text += "Out main(float4 p : " + std::string(transformed ? "POSITIONT" : "POSITION");
    if (normal && !transformed)
        text += ", float3 n : NORMAL";
    if (has[0])
        text += ", float4 c0 : COLOR0";
    if (has[1])
        text += ", float4 c1 : COLOR1";
    for (int t = 0; t < 8; ++t)
        if (has[2 + t])
            text += ", float4 t" + std::to_string(t) + " : TEXCOORD" + std::to_string(t);
    text += ")\n{\n    Out o;\n";
    text += std::string("    float4 diffuse = ") + (has[0] ? "c0" : "float4(1, 1, 1, 1)") + ";\n";
    text += std::string("    float4 specular = ") + (has[1] ? "c1" : "float4(0, 0, 0, 0)") + ";\n";
    // Texture coordinates as Direct3D extends them: (u, 1, 0, 0), (u, v, 1, 0), (u, v, w, 1).
    for (int t = 0; t < 8; ++t) {
        const std::string n = std::to_string(t);
        std::string v = "float4(0, 0, 0, 1)";
        if (has[2 + t])
            switch (texcoordType[t]) {
            case D3DDECLTYPE_FLOAT1: v = "float4(t" + n + ".x, 1, 0, 0)"; break;
            case D3DDECLTYPE_FLOAT2:
            case D3DDECLTYPE_SHORT2:
            case D3DDECLTYPE_FLOAT16_2: v = "float4(t" + n + ".xy, 1, 0)"; break;
            case D3DDECLTYPE_FLOAT3: v = "float4(t" + n + ".xyz, 1)"; break;
            default: v = "t" + n; break;
            }
        text += "    float4 in" + n + " = " + v + ";\n";
    }
    if (transformed) {
        // p.w holds 1 / w. The position is multiplied by w so that the division after the vertex
        // stage gives the pixel back: in a 640 x 480 viewport at 0, 0 the point (320, 240) becomes
        // (0, 0). A stored 0 counts as w = 1, so nothing is divided by zero. The viewport is
        // written as a plain C[0], so kFixedViewport cannot move without this text.
        text += "    float w = p.w != 0 ? 1 / p.w : 1;\n"
                "    o.p = float4(((p.x - C[0].x) / C[0].z * 2 - 1) * w, (1 - (p.y - C[0].y) / C[0].w * 2) * w,"
                " p.z * w, w);\n"
                "    float3 P = p.xyz;\n    float3 N = float3(0, 0, 0);\n";
    } else {
        // The position in camera space is kept apart from the projected one, since lighting, fog
        // and the generated coordinates below all start from it.
        text += "    float4 eye = Row(float4(p.xyz, 1), " + std::to_string(kFixedWorldView) + ");\n"
                "    o.p = Row(eye, " + std::to_string(kFixedProjection) + ");\n"
                "    float3 P = eye.xyz;\n";
        // Three rows are enough for a normal, as a translation must not touch it. The rows are
        // already the inverse transpose, so the shader only multiplies.
        text += normal ? "    float3 N = n.x * " + C(kFixedNormal) + ".xyz + n.y * " + C(kFixedNormal + 1) +
                             ".xyz + n.z * " + C(kFixedNormal + 2) + ".xyz;\n"
                       : "    float3 N = float3(0, 0, 0);\n";
        if (rs[D3DRS_NORMALIZENORMALS] && normal)
            text += "    N = length(N) > 0 ? normalize(N) : N;\n";
    }
    // E points from the vertex to the viewer, who sits at the origin of camera space. A vertex
    // exactly at the origin has no such direction and gets (0, 0, -1), since normalising a zero
    // vector has no defined result.
    text += "    float3 E = length(P) > 0 ? normalize(-P) : float3(0, 0, -1);\n";
    if (lighting) {
        // The material's colours, or the vertex colours its sources name.
        const bool vertexColours = rs[D3DRS_COLORVERTEX] != 0;
        auto source = [&](uint32_t state, uint32_t materialRegister) {
            // A vertex colour is named only when vertex colours are switched on and the
            // declaration really has that colour. In the other cases the material's register is
            // used, so the text never names an input that was not declared.
            const uint32_t from = vertexColours ? rs[state] : D3DMCS_MATERIAL;
            if (from == D3DMCS_COLOR1 && has[0])
                return std::string("diffuse");
            if (from == D3DMCS_COLOR2 && has[1])
                return std::string("specular");
            return C(materialRegister);
        };
        text += "    float4 Md = " + source(D3DRS_DIFFUSEMATERIALSOURCE, kFixedMaterial) + ";\n";
        text += "    float4 Ma = " + source(D3DRS_AMBIENTMATERIALSOURCE, kFixedMaterial + 1) + ";\n";
        text += "    float4 Ms = " + source(D3DRS_SPECULARMATERIALSOURCE, kFixedMaterial + 2) + ";\n";
        text += "    float4 Me = " + source(D3DRS_EMISSIVEMATERIALSOURCE, kFixedMaterial + 3) + ";\n";
        text += "    float3 ambient = " + C(kFixedAmbient) + ".rgb;\n"
                "    float3 lit = float3(0, 0, 0);\n    float3 shine = float3(0, 0, 0);\n";
        for (uint32_t i : EnabledLights(mirror)) {
            // Register b holds the light's diffuse colour, b + 1 and b + 2 the specular and
            // ambient ones, and b + 3 to b + 6 its geometry, in the order in which
            // FixedVertexConstants writes them.
            const uint32_t b = kFixedLight + kFixedLightRegisters * i;
            const D3DLIGHTTYPE type = mirror.lights[i].Type;
            text += "    {\n";
            // A directional light has no position, so its attenuation a is 1. The others give 1 /
            // (a0 + a1 * d + a2 * d * d) up to their range and 0 beyond it: with factors 1, 0.1
            // and 0 and a distance of 10 that is 1 / 2. A vertex exactly at the light gets a zero
            // direction instead of a division by zero.
            if (type == D3DLIGHT_DIRECTIONAL)
                text += "        float3 L = normalize(-" + C(b + 4) + ".xyz);\n        float a = 1;\n";
            else
                text += "        float3 toLight = " + C(b + 3) + ".xyz - P;\n"
                        "        float d = length(toLight);\n"
                        "        float3 L = d > 0 ? toLight / d : float3(0, 0, 0);\n"
                        "        float a = d <= " + C(b + 3) + ".w ? 1 / (" + C(b + 5) + ".x + " + C(b + 5) +
                        ".y * d + " + C(b + 5) + ".z * d * d) : 0;\n";
            // rho is the cosine of the angle between the spot's axis and the line from the light
            // to the vertex. Above the inner cosine the light is full, at or below the outer one
            // it is dark, and in between it fades with the falloff in w of b + 4 as the exponent.
            // The order of the tests keeps the division for the case in which inner and outer
            // differ.
            if (type == D3DLIGHT_SPOT)
                text += "        float rho = dot(normalize(-" + C(b + 4) + ".xyz), L);\n"
                        "        float inner = " + C(b + 5) + ".w, outer = " + C(b + 6) + ".x;\n"
                        "        a *= rho > inner ? 1 : rho <= outer ? 0 : pow(saturate((rho - outer) / (inner - outer)), " +
                        C(b + 4) + ".w);\n";
            // The ambient part fades with distance but ignores the normal; the diffuse part is cut
            // at zero for faces turned away from the light.
            text += "        float nl = dot(N, L);\n"
                    "        ambient += a * " + C(b + 2) + ".rgb;\n"
                    "        lit += a * max(nl, 0) * " + C(b) + ".rgb;\n";
            if (rs[D3DRS_SPECULARENABLE]) {
                // Without the local viewer the eye counts as infinitely far away, so one fixed
                // direction serves for each vertex and the highlight depends on the normal and the
                // light alone.
                const std::string view = rs[D3DRS_LOCALVIEWER] ? "E" : "float3(0, 0, -1)";
                text += "        float3 H = normalize(" + view + " + L);\n"
                        "        shine += nl > 0 ? a * pow(max(dot(N, H), 0), " + C(kFixedValues) + ".x) * " +
                        C(b + 1) + ".rgb : float3(0, 0, 0);\n";
            }
            text += "    }\n";
        }
        // The alpha of a lit vertex comes from the diffuse source alone; no light changes it. The
        // specular alpha starts at 0 here and is overwritten below when fog is on.
        text += "    o.c0 = float4(saturate(Me.rgb + Ma.rgb * ambient + Md.rgb * lit), Md.a);\n"
                "    o.c1 = float4(saturate(Ms.rgb * shine), 0);\n";
    } else {
        text += "    o.c0 = diffuse;\n    o.c1 = specular;\n";
    }
    if (fog) {
        // Range fog measures the straight distance to the eye, plain fog the depth along z. They
        // differ most at the sides of the picture.
        const std::string distance = rs[D3DRS_RANGEFOGENABLE] ? "length(P)" : "P.z";
        text += "    float fd = " + distance + ";\n";
        const std::string v = C(kFixedValues);
        switch (fogMode) {
        // With start 10, end 50 and a distance of 20 this gives (50 - 20) / (50 - 10) = 0.75.
        // Equal start and end would divide by zero, so the text gives 1 for them, which means no
        // fog.
        case D3DFOG_LINEAR:
            text += "    float fog = " + v + ".z != " + v + ".y ? (" + v + ".z - fd) / (" + v + ".z - " + v +
                    ".y) : 1;\n";
            break;
        case D3DFOG_EXP: text += "    float fog = exp(-fd * " + v + ".w);\n"; break;
        case D3DFOG_EXP2: text += "    float fog = exp(-(fd * " + v + ".w) * (fd * " + v + ".w));\n"; break;
        default: text += "    float fog = 1;\n"; break;
        }
        // 1 means no fog and 0 nothing but fog, as the lerp in FixedPixelText expects. The factor
        // replaces the specular alpha the vertex brought, so that channel carries nothing else
        // while fog is on.
        text += "    o.c1.a = saturate(fog);\n";
    }
    // Each stage's coordinates: its index's set or a generated one, through its transform.
    for (int s = 0; s < 8; ++s) {
        const uint32_t* st = mirror.stageStates[s];
        // The low three bits pick one of the eight coordinate sets, and bits 16 to 19 ask for
        // generated coordinates instead. Generated ones need a camera space normal or position, so
        // they are passed over for vertices that come already transformed.
        const uint32_t index = st[D3DTSS_TEXCOORDINDEX] & 7, gen = st[D3DTSS_TEXCOORDINDEX] & 0xF0000;
        std::string v = "in" + std::to_string(index);
        if (!transformed) {
            if (gen == D3DTSS_TCI_CAMERASPACENORMAL)
                v = "float4(N, 1)";
            else if (gen == D3DTSS_TCI_CAMERASPACEPOSITION)
                v = "float4(P, 1)";
            else if (gen == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR)
                v = "float4(2 * dot(E, N) * N - E, 1)";
        }
        // The low byte tells how many components the transform yields; 0 means no transform. The
        // whole 4 x 4 matrix is applied whatever the count, which matters again only for the
        // projected division in FixedPixelText.
        const uint32_t count = st[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
        if (count >= 1 && count <= 4)
            v = "Row(" + v + ", " + std::to_string(kFixedTexture + 4 * s) + ")";
        text += "    o.t" + std::to_string(s) + " = " + v + ";\n";
    }
    return text + "    return o;\n}\n";
}

// The fixed-function vertex stage's registers from the mirror (see FixedVertexText).
void FixedVertexConstants(const DeviceMirror& mirror, float (*c)[4])
{
    // Fills the registers that the generated vertex text reads; the kFixed constants are what ties
    // the two together, so a change of layout has to fit both. c must have room for
    // kFixedRegisters rows. Beginning with zeros leaves the normal rows at zero when the matrix
    // has no inverse.
    std::memset(c, 0, sizeof(float) * 4 * kFixedRegisters);
    const D3DVIEWPORT9& v = mirror.viewport;
    // A viewport size of zero becomes 1 because the shader divides by it.
    const float viewport[4] = {float(v.X), float(v.Y), float(v.Width ? v.Width : 1), float(v.Height ? v.Height : 1)};
    std::memcpy(c[kFixedViewport], viewport, 16);
    const D3DMATRIX& world = mirror.transforms[0];
    const D3DMATRIX& view = mirror.transforms[1];
    // Summed in double precision, since the determinant below subtracts products that may nearly
    // cancel each other.
    double wv[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += double(world.m[i][k]) * view.m[k][j];
            wv[i][j] = sum;
            c[kFixedWorldView + i][j] = float(sum);
            c[kFixedProjection + i][j] = mirror.transforms[2].m[i][j];
        }
    // Normals go through the inverse transpose of the upper 3 x 3 of world x view: as row
    // vectors, n' = n x (M^-1)^T, whose rows are the cofactors of M over its determinant.
    const double det = wv[0][0] * (wv[1][1] * wv[2][2] - wv[1][2] * wv[2][1]) -
                       wv[0][1] * (wv[1][0] * wv[2][2] - wv[1][2] * wv[2][0]) +
                       wv[0][2] * (wv[1][0] * wv[2][1] - wv[1][1] * wv[2][0]);
    if (det != 0)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                // Taking the next two rows and columns in turn gives each cofactor with its sign
                // already right, so no separate minus is needed. A uniform scale of 2 has
                // cofactors of 4 on the diagonal and a determinant of 8, so normals are scaled by
                // 0.5.
                const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                c[kFixedNormal + i][j] = float((wv[i1][j1] * wv[i2][j2] - wv[i1][j2] * wv[i2][j1]) / det);
            }
    const D3DMATERIAL9& m = mirror.material;
    // The order is the one of the four registers from kFixedMaterial on: diffuse, ambient,
    // specular, emissive. Each colour is four floats and so fills one register.
    const D3DCOLORVALUE* colours[4] = {&m.Diffuse, &m.Ambient, &m.Specular, &m.Emissive};
    for (int i = 0; i < 4; ++i)
        std::memcpy(c[kFixedMaterial + i], colours[i], 16);
    const uint32_t* rs = mirror.renderStates;
    const float values[4] = {m.Power, StateFloat(rs, D3DRS_FOGSTART), StateFloat(rs, D3DRS_FOGEND),
                             StateFloat(rs, D3DRS_FOGDENSITY)};
    std::memcpy(c[kFixedValues], values, 16);
    // A packed colour holds alpha in its top byte, then red, green and blue: 0x00804020 gives red
    // 128 / 255, green 64 / 255 and blue 32 / 255.
    const uint32_t a = rs[D3DRS_AMBIENT];
    const float ambient[4] = {float((a >> 16) & 0xFF) / 255.0f, float((a >> 8) & 0xFF) / 255.0f, float(a & 0xFF) / 255.0f,
                              float(a >> 24) / 255.0f};
    std::memcpy(c[kFixedAmbient], ambient, 16);
    for (uint32_t s = 0; s < 8; ++s)
        for (int i = 0; i < 4; ++i)
            std::memcpy(c[kFixedTexture + 4 * s + i], mirror.transforms[3 + s].m[i], 16);
    // Lights in camera space: they are given in world space, so positions go through the view
    // and directions through its upper 3 x 3.
    for (uint32_t i = 0; i < kFixedLights; ++i) {
        const D3DLIGHT9& l = mirror.lights[i];
        float(*r)[4] = c + kFixedLight + kFixedLightRegisters * i;
        std::memcpy(r[0], &l.Diffuse, 16);
        std::memcpy(r[1], &l.Specular, 16);
        std::memcpy(r[2], &l.Ambient, 16);
        const float position[3] = {l.Position.x, l.Position.y, l.Position.z};
        const float direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
        for (int j = 0; j < 3; ++j) {
            // A position takes the fourth row of the view, the translation, and a direction does
            // not: moving the camera shifts where a lamp stands but not which way it shines.
            r[3][j] = position[0] * view.m[0][j] + position[1] * view.m[1][j] + position[2] * view.m[2][j] + view.m[3][j];
            r[4][j] = direction[0] * view.m[0][j] + direction[1] * view.m[1][j] + direction[2] * view.m[2][j];
        }
        r[3][3] = l.Range;
        r[4][3] = l.Falloff;
        r[5][0] = l.Attenuation0;
        r[5][1] = l.Attenuation1;
        r[5][2] = l.Attenuation2;
        // The angles are stored as cosines of their halves, so the shader can compare them with a
        // dot product directly. Cosines fall as angles grow, so the inner cone has the larger of
        // the two values.
        r[5][3] = std::cos(l.Theta / 2);
        r[6][0] = std::cos(l.Phi / 2);
    }
}

// An argument of a texture stage (D3DTA_*) as HLSL.
std::string StageArgument(uint32_t a, const std::string& texture)
{
    // The low four bits pick the source; 1 (current) and unknown codes share the default. Alpha
    // replicate is applied before the complement, so 0x32 on stage 0 becomes (1 - tex0.aaaa). The
    // names used here must be variables of the text that FixedPixelText builds.
    std::string v;
    switch (a & 0xF) {
    case 0: v = "diffuse"; break;
    case 2: v = texture; break;
    case 3: v = "TFactor"; break;
    case 4: v = "specular"; break;
    case 5: v = "temp"; break;
    default: v = "current"; break;
    }
    if (a & 0x20) // alpha replicate
        v = v + ".aaaa";
    if (a & 0x10) // complement
        v = "(1 - " + v + ")";
    return v;
}

// One texture stage's operation (D3DTOP_*) on its arguments; empty for an unknown one.
std::string StageOperation(uint32_t op, const std::string& a, const std::string& b, const std::string& c,
                           const std::string& texture)
{
    // The result is an expression; FixedPixelText takes .rgb of it for the colour and .a for the
    // alpha, so a case must give something with four components. An operation without a case gives
    // an empty string, on which FixedPixelText drops its whole text, and the draw is then refused.
    switch (op) {
    case 2: return a;
    case 3: return b;
    case 4: return a + " * " + b;
    case 5: return "saturate(" + a + " * " + b + " * 2)";
    case 6: return "saturate(" + a + " * " + b + " * 4)";
    case 7: return "saturate(" + a + " + " + b + ")";
    case 8: return "saturate(" + a + " + " + b + " - 0.5)";
    case 10: return "saturate(" + a + " - " + b + ")";
    case 12: return "lerp(" + b + ", " + a + ", diffuse.a)";
    case 13: return "lerp(" + b + ", " + a + ", " + texture + ".a)";
    case 14: return "lerp(" + b + ", " + a + ", TFactor.a)";
    case 16: return "lerp(" + b + ", " + a + ", current.a)";
    // The arguments hold signed vectors packed into 0 to 1, so 0.5 stands for zero. Two texels of
    // (1, 0.5, 0.5) give 0.5 * 0.5 * 4 = 1, and the .xxxx spreads that one number over all
    // channels.
    case 24: return "saturate(dot(" + a + ".rgb - 0.5, " + b + ".rgb - 0.5) * 4).xxxx";
    case 25: return "saturate(" + c + " + " + a + " * " + b + ")";
    case 26: return "lerp(" + c + ", " + b + ", " + a + ")";
    default: return {};
    }
}

// Draws without a pixel shader: the texture stages, up to the first disabled one. c0 holds
// the texture factor. The kinds say which stages have a cube (1) or volume (2) texture.
std::string FixedPixelText(const DeviceMirror& mirror, const int* kinds, int stages)
{
    // Writes the registers and samplers first, then one assignment for each stage, made to current
    // or temp. As in the vertex stage the text is also the key of the compiled shader, so the
    // texture factor and the fog colour stay in registers and a change of them compiles nothing.
    // stages may be 0; the diffuse colour then passes straight through.
    std::string text = "float4 TFactor : register(c0);\nfloat4 FogColour : register(c1);\n";
    for (int i = 0; i < stages; ++i)
        text += std::string(kinds[i] == 1 ? "samplerCUBE" : kinds[i] == 2 ? "sampler3D" : "sampler2D") + " S" +
                std::to_string(i) + " : register(s" + std::to_string(i) + ");\n";
    text += "float4 main(float4 diffuse : COLOR0, float4 specular : COLOR1";
    for (int t = 0; t < 8; ++t)
        text += ", float4 t" + std::to_string(t) + " : TEXCOORD" + std::to_string(t);
    text += ") : COLOR0\n{\n    float4 current = diffuse;\n    float4 temp = 0;\n";
    for (int i = 0; i < stages; ++i) {
        const uint32_t* st = mirror.stageStates[i];
        const std::string n = std::to_string(i), texture = "tex" + n;
        // The vertex stage hands each stage its own coordinates; projected ones are divided by
        // their last counted component.
        const uint32_t count = st[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
        // With projection and a count of 3 the coordinate becomes (t0 / t0.z). A count outside 2
        // to 4 names no divisor, so the coordinate is then left undivided.
        std::string coordinate = "t" + n;
        if ((st[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) && count >= 2 && count <= 4)
            coordinate = "(" + coordinate + " / " + coordinate + "." + "xyzw"[count - 1] + ")";
        text += "    float4 " + texture + " = " +
                (kinds[i] == 1   ? "texCUBE(S" + n + ", " + coordinate + ".xyz)"
                 : kinds[i] == 2 ? "tex3D(S" + n + ", " + coordinate + ".xyz)"
                                 : "tex2D(S" + n + ", " + coordinate + ".xy)") +
                ";\n";
        const std::string colour =
            StageOperation(st[D3DTSS_COLOROP], StageArgument(st[D3DTSS_COLORARG1], texture),
                           StageArgument(st[D3DTSS_COLORARG2], texture), StageArgument(st[D3DTSS_COLORARG0], texture),
                           texture);
        // A disabled alpha operation hands the running alpha on: it is written as operation 2,
        // which gives its first argument, with argument 1, which is current.
        const uint32_t alphaOp = st[D3DTSS_ALPHAOP] == 1 ? 2 : st[D3DTSS_ALPHAOP];
        const uint32_t alphaArg = st[D3DTSS_ALPHAOP] == 1 ? 1 : st[D3DTSS_ALPHAARG1];
        const std::string alpha =
            StageOperation(alphaOp, StageArgument(alphaArg, texture), StageArgument(st[D3DTSS_ALPHAARG2], texture),
                           StageArgument(st[D3DTSS_ALPHAARG0], texture), texture);
        if (colour.empty() || alpha.empty())
            return {};
        // A stage may put its result into temp for a later stage to read as an argument. The
        // shader returns current, so a result that stays in temp does not reach the target by
        // itself.
        const std::string result = (st[D3DTSS_RESULTARG] & 0xF) == 5 ? "temp" : "current";
        text += "    " + result + " = float4((" + colour + ").rgb, (" + alpha + ").a);\n";
    }
    const uint32_t* rs = mirror.renderStates;
    // The specular colour is added before the fog is mixed in, so fog covers highlights as well.
    if (rs[D3DRS_SPECULARENABLE])
        text += "    current.rgb = saturate(current.rgb + specular.rgb);\n";
    if (rs[D3DRS_FOGENABLE])
        text += "    current.rgb = lerp(FogColour.rgb, current.rgb, specular.a);\n";
    return text + "    return current;\n}\n";
}

// The pixel stage's code with Direct3D's alpha test before its colour 0 is written: the pixel
// is dropped unless alpha (func) ref / 255. Empty when the code has no whole store of colour 0.
std::vector<uint32_t> WithAlphaTest(const std::vector<uint32_t>& in, uint32_t func, uint32_t ref)
{
    // Works on the SPIR-V words directly. A first walk over the instructions finds the type ids
    // and the output variable at location 0; a second one copies the functions and puts the test
    // in front of each store to that variable. New ids are numbered upwards from the old bound,
    // and the bound in the header is raised to match at the end, as SPIR-V requires each id to lie
    // below it.
    constexpr uint32_t kOpTypeBool = 20, kOpTypeFloat = 22, kOpTypePointer = 32,
                       kOpConstant = 43, kOpFunction = 54, kOpVariable = 59, kOpStore = 62, kOpDecorate = 71,
                       kOpCompositeExtract = 81, kOpSelectionMerge = 247, kOpLabel = 248, kOpBranchConditional = 250,
                       kOpKill = 252;
    uint32_t compare = 0;
    switch (func) {
    // No number is less than itself, so comparing alpha with itself fails for each pixel and needs
    // no path of its own further down.
    case 1: compare = 184; break; // never: alpha < alpha
    case 2: compare = 184; break; // FOrdLessThan
    case 3: compare = 180; break; // FOrdEqual
    case 4: compare = 188; break; // FOrdLessThanEqual
    case 5: compare = 186; break; // FOrdGreaterThan
    case 6: compare = 182; break; // FOrdNotEqual
    case 7: compare = 190; break; // FOrdGreaterThanEqual
    default: return in;           // always
    }
    // The SPIR-V header has five words; the one at index 3 is the id bound that new ids start
    // from.
    if (in.size() < 5)
        return {};
    uint32_t floatType = 0, boolType = 0, bound = in[3];
    // location0 marks the ids decorated with location 0, pointerTo maps an output pointer type to
    // the type it points to, and variableType maps an output variable to its pointer type. An
    // output is found by joining the three after the walk, since decorations come before the
    // variables they name.
    std::unordered_map<uint32_t, uint32_t> location0, pointerTo, variableType;
    size_t firstFunction = 0;
    for (size_t at = 5; at < in.size();) {
        const uint32_t n = in[at] >> 16, op = in[at] & 0xFFFF;
        // An instruction has its length in the upper half of its first word. A length of 0 would
        // loop for ever and one that is too long would read past the end, so both refuse the code.
        // The second walk relies on this check and does not repeat it.
        if (n == 0 || at + n > in.size())
            return {};
        if (op == kOpTypeFloat && n >= 3 && in[at + 2] == 32)
            floatType = in[at + 1];
        else if (op == kOpTypeBool)
            boolType = in[at + 1];
        else if (op == kOpDecorate && n >= 4 && in[at + 2] == 30 && in[at + 3] == 0)
            location0[in[at + 1]] = 1;
        else if (op == kOpTypePointer && n >= 4 && in[at + 2] == 3)
            pointerTo[in[at + 1]] = in[at + 3];
        else if (op == kOpVariable && n >= 4 && in[at + 3] == 3)
            variableType[in[at + 2]] = in[at + 1];
        else if (op == kOpFunction && !firstFunction)
            firstFunction = at;
        at += n;
    }
    // A variable counts only when it is an output and decorated with location 0. Built-in outputs
    // such as the depth carry no location and so are not taken for the colour.
    uint32_t output = 0;
    for (const auto& [id, pointer] : variableType)
        if (location0.count(id) && pointerTo.count(pointer))
            output = id;
    if (!output || !floatType || !firstFunction)
        return {};
    // SPIR-V wants types and constants before the first function, so the copy stops there and the
    // new ones are appended to it before the functions follow.
    std::vector<uint32_t> out(in.begin(), in.begin() + long(firstFunction));
    // A scalar type may be declared only once in a module, so the bool type found above is used
    // when there is one.
    if (!boolType) {
        boolType = bound++;
        out.push_back(2u << 16 | kOpTypeBool);
        out.push_back(boolType);
    }
    const uint32_t refId = bound++;
    // The reference is scaled to the 0 to 1 range of the shader's alpha: 128 becomes 128 / 255,
    // about 0.502.
    float value = float(ref & 0xFF) / 255.0f;
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    out.insert(out.end(), {4u << 16 | kOpConstant, floatType, refId, bits});
    bool patched = false;
    for (size_t at = firstFunction; at < in.size();) {
        const uint32_t n = in[at] >> 16, op = in[at] & 0xFFFF;
        if (op == kOpStore && n >= 3 && in[at + 1] == output) {
            // in[at + 2] is the value about to be stored, and its component 3 is the alpha. When
            // the comparison holds, control goes to merge, where the copied store follows;
            // otherwise it goes to kill, which drops the pixel. The merge label opens a new block,
            // so the rest of the copied function still has a block to stand in. Each store gets
            // four ids of its own, as an id may be defined only once.
            const uint32_t alpha = bound++, pass = bound++, kill = bound++, merge = bound++;
            out.insert(out.end(), {5u << 16 | kOpCompositeExtract, floatType, alpha, in[at + 2], 3u});
            if (func == 1)
                out.insert(out.end(), {5u << 16 | compare, boolType, pass, alpha, alpha});
            else
                out.insert(out.end(), {5u << 16 | compare, boolType, pass, alpha, refId});
            out.insert(out.end(), {3u << 16 | kOpSelectionMerge, merge, 0u});
            out.insert(out.end(), {4u << 16 | kOpBranchConditional, pass, merge, kill});
            out.insert(out.end(), {2u << 16 | kOpLabel, kill, 1u << 16 | kOpKill, 2u << 16 | kOpLabel, merge});
            patched = true;
        }
        out.insert(out.end(), in.begin() + long(at), in.begin() + long(at + n));
        at += n;
    }
    // Code that has the variable but no whole store to it, say one that writes single components,
    // cannot carry the test, so it is refused rather than drawn without it.
    if (!patched)
        return {};
    out[3] = bound;
    return out;
}

// A window's surface and the swap chain on it.
struct SwapChain
{
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkSwapchainKHR chain = VK_NULL_HANDLE;
    std::vector<VkImage> images;
    VkExtent2D extent{};
    bool vsync = true;
    bool stale = false;   // the window changed under it: made again before the next frame
    // Once set it stays set until ForgetWindow drops the whole entry, so a window that cannot be
    // presented to is not tried again at each frame.
    bool refused = false; // no surface, or the queue cannot present to it: the present hook shows frames
    Image ramped;         // the back buffer through the gamma ramp, while the ramp is not the identity
};

// The renderers alive, for windows that go while devices still show in them.
std::mutex gRenderersLock;
// Guarded by gRenderersLock. ForgetWindowSurface takes that lock first and a renderer's own lock
// inside it, so the list's lock must not be asked for while a renderer's lock is held.
std::set<cVulkanRenderer*>& Renderers()
{
    static std::set<cVulkanRenderer*> renderers;
    return renderers;
}

} // namespace

struct cVulkanRenderer::cImpl
{
    Context& c = Vk();
    // A loader thread may lock or release resources while the device draws on another.
    std::recursive_mutex lock;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    VkSemaphore finished = VK_NULL_HANDLE; // signalled when a batch ending a shown frame is done
    // True from the first command of a batch until Submit. The command buffer is open only in that
    // time, so code that records gets it from Commands(), or uses commands directly where an open
    // pass proves that it has begun.
    bool recording = false;
    // The number of the batch being recorded, or of the next one when nothing is recorded yet.
    // After batch 5 is sent this is 6 and 5 is in flight; waiting for it sets done to 5. So at
    // most one number lies between done and batch.
    uint64_t batch = 1;
    uint64_t done = 0; // every batch up to this one is finished
    // Mapped memory for the batch being recorded. Uploads, uniform blocks and downloads take
    // pieces of it in order, and nothing is given back until the batch changes.
    Buffer ring;
    uint64_t ringBytes = 0; // Config::ringBytes when the renderer was made
    uint64_t ringAt = 0;
    VkDescriptorSetLayout setLayout = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    // Keyed by the address of the Direct3D object, so an object must be forgotten before its
    // address can belong to another. The map keeps its elements in place as it grows, which lets
    // methods hold an Image pointer while other images are added.
    std::unordered_map<const cObjectBase*, Image> images;
    std::unordered_map<const cObjectBase*, Buffer> buffers;
    // Keyed by the raw bytes of a PipelineKey. Pipelines stay until Destroy.
    std::unordered_map<std::string, VkPipeline> pipelines;
    std::unordered_map<uint64_t, VkSampler> samplers;
    // An ordered map, so that Forget finds the alpha-test variants of one shader side by side.
    std::map<std::pair<const cObjectBase*, uint32_t>, ShaderModule> modules; // by shader and alpha test
    std::unordered_map<std::string, ShaderModule> generated; // the fixed-function family, by text and alpha test
    Image blank[3]; // 2-D, cube and volume textures of one black opaque texel for unbound samplers
    // The blank images' levels point at these lists, so they must not be resized once Init has set
    // them.
    std::vector<cLevel> blankLevels[3];
    // Buffers that were replaced or forgotten while recorded commands may still name them. They
    // travel with their batch and reach Collect after its fence.
    std::vector<Buffer> retiredBuffers;
    // Retired buffers whose batch is done, kept for the next buffer of their size and use: a
    // dynamic buffer refilled each draw gets one of these instead of new memory each time.
    struct SpareKey
    {
        uint64_t size;
        VkBufferUsageFlags usage;
        bool operator==(const SpareKey&) const = default;
    };
    struct SpareKeyHash
    {
        size_t operator()(const SpareKey& k) const { return size_t(k.size * 0x9E3779B97F4A7C15ull) ^ k.usage; }
    };
    // By size and use, as a buffer asks for one; each list's last is taken first.
    std::unordered_map<SpareKey, std::vector<Buffer>, SpareKeyHash> spareBuffers;
    // The sum of the sizes held in spareBuffers: Collect adds to it and BufferOf takes away. A
    // buffer that would lift it above the limit is freed instead of kept.
    uint64_t spareBytes = 0;
    static constexpr uint64_t kSpareBytesMax = 64ull << 20;
    std::vector<Image> retiredImages;
    RendererStats stats;
    std::unordered_map<void*, SwapChain> swapChains; // by window
    VkFence acquired = VK_NULL_HANDLE;               // a swap chain's image is free to draw into
    // The frame whose image goes to the screen before the next batch goes to the device: the
    // driver's present may wait for every batch sent before it, so it is not made behind one
    // recorded after the frame.
    struct Shown
    {
        SwapChain* chain = nullptr; // none waiting; else its batch is the one in flight
        uint32_t index = 0;
    } toShow;

    // Occlusion queries: each draw while one is open counts into a slot of the pool; the
    // slots' samples go to the queries open around them when the batch is done.
    static constexpr uint32_t kQuerySlots = 1024;
    // The count of one query over possibly many batches. samples grows as batches finish, so it is
    // complete only when the batch in endedIn is done.
    struct Occlusion
    {
        bool open = false, ended = false;
        uint64_t samples = 0;
        uint64_t endedIn = 0; // the batch that holds its end
    };
    VkQueryPool queries = VK_NULL_HANDLE;
    std::unordered_map<uint32_t, Occlusion> occlusions;
    uint32_t nextOcclusion = 1;
    // Entry i lists the queries that were open when the draw using slot i was recorded. Two
    // queries open at once therefore both count that draw, though it takes a single slot.
    std::vector<std::vector<uint32_t>> slotQueries; // per slot used in this batch: the open queries

    // The batch that ended the last frame runs while the next is recorded: the command buffer,
    // fence, ring, query pool and retired objects it uses wait here until its fence, while the
    // batch being recorded has the other set.
    struct InFlight
    {
        VkCommandBuffer commands = VK_NULL_HANDLE;
        VkFence fence = VK_NULL_HANDLE;
        VkSemaphore finished = VK_NULL_HANDLE;
        Buffer ring;
        VkQueryPool queries = VK_NULL_HANDLE;
        std::vector<std::vector<uint32_t>> slotQueries;
        std::vector<Buffer> retiredBuffers;
        std::vector<Image> retiredImages;
        bool pending = false; // the batch before the one numbered batch is on the device
    } inFlight;

    // What the command buffer being recorded has bound and set (empty when it begins), so
    // that a draw records only what differs from the draw before it: the device redoes a
    // stage's state for each binding and setting it is given.
    static constexpr uint32_t kBindings = 22;
    // A new command buffer has nothing bound, so this has to be emptied whenever one begins;
    // values left from the buffer before would make a draw skip bindings it needs. Commands() does
    // it.
    struct Recorded
    {
        VkPipeline pipeline = VK_NULL_HANDLE;
        bool dynamic = false; // the dynamic state below is set
        VkViewport viewport{};
        VkRect2D scissor{};
        uint32_t stencilReference = 0, stencilCompare = 0, stencilWrite = 0;
        float blendConstants[4] = {};
        VkBuffer vertexBuffers[kMirrorStreams] = {};
        VkDeviceSize vertexOffsets[kMirrorStreams] = {};
        VkBuffer indexBuffer = VK_NULL_HANDLE;
        VkIndexType indexType = VK_INDEX_TYPE_UINT16;
        VkDescriptorBufferInfo uniforms[2] = {};
        VkDescriptorImageInfo images[kBindings] = {};
    } recorded;
    // The pipeline of the last lookup, with its key.
    PipelineKey lastKey{};
    uint8_t uniformScratch[2 * kUniformSlots * 16] = {}; // a draw's two blocks before they go to the ring
    VkPipeline lastPipeline = VK_NULL_HANDLE;

    // The attachments rendering is open on. A pass is recorded only at its first draw, or at
    // anything else that must lie inside it: until then a clear of its whole area becomes the
    // load operation of the attachments it clears, which the device does as the pass opens
    // rather than as a fill of its own. A pass that ends before it is recorded is recorded
    // then (begun and ended at once) when it clears anything, and dropped when not.
    struct Pass
    {
        VkRenderingAttachmentInfo colour[4] = {};
        VkRenderingAttachmentInfo depth{}, stencil{};
        uint32_t colourCount = 0;
        bool hasDepth = false, hasStencil = false;
        bool clears = false; // an attachment's load operation is a clear
    } pass;
    bool rendering = false;   // the pass is recorded and open
    bool passWaiting = false; // the pass is set up and not recorded yet
    // The four colour views and the depth view of the current pass. BeginRendering compares them
    // with the views it has just looked up to see whether the targets changed.
    VkImageView renderingViews[5] = {};
    VkExtent2D renderingExtent{};

    bool Init();
    void Destroy();
    VkCommandBuffer Commands();
    void EndRendering();
    // Records the pass waiting to be recorded, if any.
    void OpenPass();
    void Barrier();
    // Finishes the batch being recorded (if any) and the one in flight, and waits for both.
    void Flush();
    // Sends the batch being recorded to the device without waiting for it (with signal, its
    // semaphore is signalled when it is done); it is in flight until the next batch is sent or
    // anything waits for it. False when nothing was recorded.
    bool Submit(bool signal);
    // Waits for the batch in flight, if any, and takes its queries' samples and retired objects.
    void WaitInFlight();
    // Finishes the batch numbered mark and every one before it: the one recorded now, or the one
    // in flight.
    void FinishUpTo(uint64_t mark);
    // What a finished batch leaves: its queries' samples, its retired buffers (kept as spares)
    // and images.
    void Collect(VkQueryPool pool, std::vector<std::vector<uint32_t>>& slots, std::vector<Buffer>& buffers,
                 std::vector<Image>& images);
    void SwapWithInFlight();
    // Sends the frame waiting in toShow to the screen.
    void ShowWaiting();
    // Bytes of the ring for this batch, aligned; sends the batch when full. Null when bytes exceed the ring.
    uint8_t* Ring(uint64_t bytes, uint64_t& offset);
    bool MakeBuffer(Buffer& b, uint64_t size, VkBufferUsageFlags usage);
    void Free(Buffer& b);
    void Free(Image& i);
    Image* ImageOf(cObjectBase* owner);
    bool MakeImage(Image& image, D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth);
    void Upload(Image& image, size_t index);
    void UploadAll(Image& image);
    // Makes each level past the first of a texture with generated levels from the one before.
    void GenerateMips(Image& image);
    VkImageView AttachmentView(Image& image, uint32_t layer, uint32_t mip, bool srgb = false);
    // The view a sampler reads, in sRGB when srgb and the format has that form.
    VkImageView SampledView(Image& image, bool srgb);
    // The image and level a surface shows.
    Image* SurfaceImage(cSurface* surface, uint32_t& layer, uint32_t& mip, cLevel*& level);
    // The depth target's image as shaders read it: a copy of its depth and stencil as they are
    // now, taken again after any write since (Vulkan reads no attachment that it may write).
    Image* DepthCopyOf(Image& depth);
    // The image of the device's depth-stencil surface, if it has one.
    Image* DepthTargetOf(const DeviceMirror& mirror);
    // Makes the pass of the device's targets the current one (recorded now when record, else
    // when something must go inside it).
    bool BeginRendering(cDevice& device, VkFormat* formats, uint32_t& colourCount, VkFormat& depthFormat,
                        bool record = true);
    // variant: 0, else the alpha test's function << 8 | reference.
    ShaderModule* ModuleOf(cObjectBase* shader, const std::vector<uint32_t>& tokens, uint32_t variant = 0);
    ShaderModule* Generated(const std::string& text, bool vertex, uint32_t variant);
    VkSampler SamplerFor(const uint32_t* state);
    Buffer* BufferOf(cObjectBase* owner, const std::vector<uint8_t>& bytes, DirtyRange& dirty, VkBufferUsageFlags usage);
    VkPipeline PipelineFor(const PipelineKey& key, const ShaderModule& vs, const ShaderModule& ps);
    // (Re)makes the swap chain of s at extent, its present mode by vsync.
    bool MakeSwapChain(SwapChain& s, const VkSurfaceCapabilitiesKHR& caps, VkExtent2D extent, bool vsync);
    // Blits the image's level into the swap chain's next image and shows it: false when the
    // swap chain must be made again first (failed: it cannot show at all).
    bool ShowThrough(SwapChain& s, Image& image, uint32_t layer, uint32_t mip, const cLevel& level, bool& failed);
};

bool cVulkanRenderer::cImpl::Init()
{
    // Makes two of each object that belongs to a batch, one to record with and one for the batch
    // in flight, so that the pair can change places. A false return may leave some of them made.
    // Destroy copes with that, as Vulkan's destroy calls accept null handles and Free tests for
    // them.
    VkCommandPoolCreateInfo pci{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
    pci.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    pci.queueFamilyIndex = c.queueFamily;
    if (vkCreateCommandPool(c.device, &pci, nullptr, &pool) != VK_SUCCESS)
        return false;
    VkCommandBufferAllocateInfo ai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
    ai.commandPool = pool;
    ai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    ai.commandBufferCount = 1;
    if (vkAllocateCommandBuffers(c.device, &ai, &commands) != VK_SUCCESS ||
        vkAllocateCommandBuffers(c.device, &ai, &inFlight.commands) != VK_SUCCESS)
        return false;
    VkFenceCreateInfo fci{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    if (vkCreateFence(c.device, &fci, nullptr, &fence) != VK_SUCCESS ||
        vkCreateFence(c.device, &fci, nullptr, &inFlight.fence) != VK_SUCCESS ||
        vkCreateFence(c.device, &fci, nullptr, &acquired) != VK_SUCCESS)
        return false;
    VkSemaphoreCreateInfo sci{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
    if (vkCreateSemaphore(c.device, &sci, nullptr, &finished) != VK_SUCCESS ||
        vkCreateSemaphore(c.device, &sci, nullptr, &inFlight.finished) != VK_SUCCESS)
        return false;
    VkQueryPoolCreateInfo qci{VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO};
    qci.queryType = VK_QUERY_TYPE_OCCLUSION;
    qci.queryCount = kQuerySlots;
    if (vkCreateQueryPool(c.device, &qci, nullptr, &queries) != VK_SUCCESS ||
        vkCreateQueryPool(c.device, &qci, nullptr, &inFlight.queries) != VK_SUCCESS)
        return false;
    // A ring has at least 64 KB whatever the configuration says. The two uniform blocks of a draw
    // need at most 288 * 16 = 4608 bytes each, so they fit into an empty ring.
    ringBytes = std::max<uint64_t>(GetConfig().ringBytes, 1u << 16);
    const VkBufferUsageFlags ringUsage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT |
                                         VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT | VK_BUFFER_USAGE_VERTEX_BUFFER_BIT |
                                         VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
    if (!MakeBuffer(ring, ringBytes, ringUsage) || !MakeBuffer(inFlight.ring, ringBytes, ringUsage))
        return false;
    VkDescriptorSetLayoutBinding bindings[kBindings];
    for (uint32_t i = 0; i < kBindings; ++i) {
        bindings[i] = {};
        bindings[i].binding = i;
        bindings[i].descriptorCount = 1;
        bindings[i].descriptorType =
            i < 2 ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        // Each binding for the stage whose code reads it: a binding pushed then touches that
        // stage's state only.
        const bool vertex = i == kVertexUniformBinding || i >= kVertexSamplerBinding;
        bindings[i].stageFlags = vertex ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
    }
    VkDescriptorSetLayoutCreateInfo sli{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
    // Push descriptors are written into the command buffer itself, so there are no descriptor sets
    // to allocate or to keep alive until a batch is done.
    sli.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
    sli.bindingCount = kBindings;
    sli.pBindings = bindings;
    if (vkCreateDescriptorSetLayout(c.device, &sli, nullptr, &setLayout) != VK_SUCCESS)
        return false;
    VkPipelineLayoutCreateInfo pli{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    pli.setLayoutCount = 1;
    pli.pSetLayouts = &setLayout;
    if (vkCreatePipelineLayout(c.device, &pli, nullptr, &layout) != VK_SUCCESS)
        return false;
    // The textures unbound samplers read: one opaque black texel.
    for (int k = 0; k < 3; ++k) {
        Image& b = blank[k];
        b.type = k == 2 ? VK_IMAGE_TYPE_3D : VK_IMAGE_TYPE_2D;
        b.viewType = k == 0 ? VK_IMAGE_VIEW_TYPE_2D : k == 1 ? VK_IMAGE_VIEW_TYPE_CUBE : VK_IMAGE_VIEW_TYPE_3D;
        b.layers = k == 1 ? 6 : 1;
        blankLevels[k].resize(b.layers);
        for (cLevel& l : blankLevels[k]) {
            l.width = l.height = l.depth = 1;
            l.pitch = 4;
            l.rows = 1;
            l.slice = 4;
            // In memory an A8R8G8B8 texel lies as blue, green, red, alpha, so the last byte is the
            // one that makes it opaque.
            l.bytes = {0, 0, 0, 0xFF};
        }
        b.levels = &blankLevels[k];
        if (!MakeImage(b, D3DFMT_A8R8G8B8, 1, 1, 1))
            return false;
        UploadAll(b);
    }
    return true;
}

void cVulkanRenderer::cImpl::Destroy()
{
    // Flush shows a frame still waiting and finishes both batches; the idle wait covers presents,
    // which no fence here reports. After the two, nothing is in use any more and handles can be
    // destroyed outright instead of being retired.
    Flush();
    vkDeviceWaitIdle(c.device);
    // A swap chain goes before the surface it was made on, as Vulkan requires.
    for (auto& [window, s] : swapChains) {
        if (s.chain)
            vkDestroySwapchainKHR(c.device, s.chain, nullptr);
        if (s.surface)
            vkDestroySurfaceKHR(c.instance, s.surface, nullptr);
        Free(s.ramped);
    }
    swapChains.clear();
    for (auto& [o, i] : images)
        Free(i);
    for (auto& b : blank)
        Free(b);
    for (auto& [o, b] : buffers)
        Free(b);
    for (auto& [k, p] : pipelines)
        vkDestroyPipeline(c.device, p, nullptr);
    for (auto& [k, s] : samplers)
        vkDestroySampler(c.device, s, nullptr);
    for (auto& [o, m] : modules)
        vkDestroyShaderModule(c.device, m.module, nullptr);
    for (auto& [k, m] : generated)
        vkDestroyShaderModule(c.device, m.module, nullptr);
    for (Buffer& b : retiredBuffers)
        Free(b);
    for (auto& [key, list] : spareBuffers)
        for (Buffer& b : list)
            Free(b);
    for (Image& i : retiredImages)
        Free(i);
    Free(ring);
    Free(inFlight.ring);
    vkDestroyPipelineLayout(c.device, layout, nullptr);
    vkDestroyDescriptorSetLayout(c.device, setLayout, nullptr);
    vkDestroyFence(c.device, fence, nullptr);
    vkDestroyFence(c.device, inFlight.fence, nullptr);
    vkDestroyFence(c.device, acquired, nullptr);
    vkDestroySemaphore(c.device, finished, nullptr);
    vkDestroySemaphore(c.device, inFlight.finished, nullptr);
    vkDestroyQueryPool(c.device, queries, nullptr);
    vkDestroyQueryPool(c.device, inFlight.queries, nullptr);
    // The command buffers are never freed one by one: they go with their pool.
    vkDestroyCommandPool(c.device, pool, nullptr);
}

// Opens a batch if none is open. recording is set before Barrier is called, because Barrier itself
// asks for the buffer here; the nested call then finds it open and returns at once instead of
// beginning it again.
VkCommandBuffer cVulkanRenderer::cImpl::Commands()
{
    if (!recording) {
        VkCommandBufferBeginInfo bi{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(commands, &bi);
        recording = true;
        recorded = {};
        // The whole pool is reset at the start of the batch, since a slot must be reset before it
        // is used again and that is not allowed inside rendering, where the draws use the slots.
        vkCmdResetQueryPool(commands, queries, 0, kQuerySlots);
        // The batch in flight may still write what this one reads, or read what it writes.
        if (inFlight.pending)
            Barrier();
    }
    return commands;
}

// Copies, blits and barriers are recorded outside rendering, so the methods that make them call
// this first. It does nothing when no pass is open or waiting. The pass is not opened again by
// itself: the next draw or clear sets one up through BeginRendering.
void cVulkanRenderer::cImpl::EndRendering()
{
    if (passWaiting && pass.clears)
        OpenPass(); // its clears land as it opens
    passWaiting = false;
    if (rendering) {
        vkCmdEndRendering(commands);
        rendering = false;
    }
}

// Turns the waiting pass into an open one, so passWaiting and rendering are not both true. Calling
// it with no pass waiting does nothing, which lets callers use it without asking first.
void cVulkanRenderer::cImpl::OpenPass()
{
    if (!passWaiting)
        return;
    VkRenderingInfo ri{VK_STRUCTURE_TYPE_RENDERING_INFO};
    ri.renderArea = {{0, 0}, renderingExtent};
    ri.layerCount = 1;
    ri.colorAttachmentCount = pass.colourCount;
    ri.pColorAttachments = pass.colour;
    if (pass.hasDepth)
        ri.pDepthAttachment = &pass.depth;
    if (pass.hasStencil)
        ri.pStencilAttachment = &pass.stencil;
    vkCmdBeginRendering(Commands(), &ri);
    passWaiting = false;
    rendering = true;
}

// One barrier for everything: writes made so far are finished and can be seen by whatever follows.
// Images stay in the general layout and no use is tracked per resource, so this serves uploads,
// copies and changes of target alike. It must stand outside rendering, which is why callers end
// the pass first.
void cVulkanRenderer::cImpl::Barrier()
{
    VkMemoryBarrier mb{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
    mb.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
    mb.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    vkCmdPipelineBarrier(Commands(), VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1, &mb,
                         0, nullptr, 0, nullptr);
}

// Called once the fence of the batch that used these objects has been waited for, so none of them
// is in use. A slot's samples are added to each query listed for it; a query forgotten meanwhile
// is not in the map any more and is passed over. The lists come back empty, ready for the next
// batch that gets them.
void cVulkanRenderer::cImpl::Collect(VkQueryPool pool, std::vector<std::vector<uint32_t>>& slots,
                                     std::vector<Buffer>& buffers, std::vector<Image>& images)
{
    if (!slots.empty()) {
        std::vector<uint64_t> samples(slots.size());
        vkGetQueryPoolResults(c.device, pool, 0, uint32_t(samples.size()), samples.size() * 8, samples.data(), 8,
                              VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
        for (size_t i = 0; i < samples.size(); ++i)
            for (uint32_t id : slots[i])
                if (auto it = occlusions.find(id); it != occlusions.end())
                    it->second.samples += samples[i];
        slots.clear();
    }
    for (Buffer& b : buffers) {
        // Vertex and index buffers are the ones BufferOf looks for among the spares; staging
        // buffers are freed at once. With 60 MB kept, a buffer of 5 MB would pass the limit of 64
        // MB and is freed too.
        const bool drawn = b.usage & (VK_BUFFER_USAGE_VERTEX_BUFFER_BIT | VK_BUFFER_USAGE_INDEX_BUFFER_BIT);
        if (b.buffer && drawn && spareBytes + b.size <= kSpareBytesMax) {
            spareBytes += b.size;
            spareBuffers[SpareKey{b.size, b.usage}].push_back(b);
        } else
            Free(b);
    }
    buffers.clear();
    for (Image& i : images)
        Free(i);
    images.clear();
}

// Leaves the in-flight set finished, reset and ready to be recorded into. While batch 6 is being
// recorded the one in flight is 5, so done becomes 5. pending is cleared first thing after the
// resets, so a second call returns at once.
void cVulkanRenderer::cImpl::WaitInFlight()
{
    if (!inFlight.pending)
        return;
    vkWaitForFences(c.device, 1, &inFlight.fence, VK_TRUE, UINT64_MAX);
    vkResetFences(c.device, 1, &inFlight.fence);
    vkResetCommandBuffer(inFlight.commands, 0);
    inFlight.pending = false;
    done = batch - 1;
    Collect(inFlight.queries, inFlight.slotQueries, inFlight.retiredBuffers, inFlight.retiredImages);
}

// Exchanges what belongs to a single batch and nothing else; images, pipelines and counters are
// shared by both sets. The set coming back must be finished already, which Submit sees to by
// waiting first. commands and ring are different objects afterwards, so code that goes on
// recording has to read them again.
void cVulkanRenderer::cImpl::SwapWithInFlight()
{
    std::swap(commands, inFlight.commands);
    std::swap(fence, inFlight.fence);
    std::swap(finished, inFlight.finished);
    std::swap(ring, inFlight.ring);
    std::swap(queries, inFlight.queries);
    std::swap(slotQueries, inFlight.slotQueries);
    std::swap(retiredBuffers, inFlight.retiredBuffers);
    std::swap(retiredImages, inFlight.retiredImages);
}

// The present waits on the semaphore that the frame's own batch signals. After that batch was sent
// the sets changed places, so the semaphore is found in inFlight. toShow is emptied before the
// call, so a frame is handed over once even when the present fails.
void cVulkanRenderer::cImpl::ShowWaiting()
{
    if (!toShow.chain)
        return;
    SwapChain& s = *toShow.chain;
    toShow.chain = nullptr;
    VkPresentInfoKHR pi{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    pi.waitSemaphoreCount = 1;
    pi.pWaitSemaphores = &inFlight.finished; // no batch is sent before the frame is shown
    pi.swapchainCount = 1;
    pi.pSwapchains = &s.chain;
    pi.pImageIndices = &toShow.index;
    const VkResult r = vkQueuePresentKHR(c.queue, &pi);
    if (r == VK_SUBOPTIMAL_KHR || r == VK_ERROR_OUT_OF_DATE_KHR)
        s.stale = true; // shown (or dropped); made again for the next frame
    else if (r != VK_SUCCESS)
        s.refused = true; // the present hook shows the frames from now on
}

// Afterwards nothing is recorded or running, so the CPU may read what the device wrote and free
// what it used. Submit does nothing when no batch is open, and the wait then covers the one
// already sent.
void cVulkanRenderer::cImpl::Flush()
{
    ShowWaiting();
    Submit(false);
    WaitInFlight();
}

// mark is a batch number. A mark equal to batch needs a whole Flush when commands are recorded; a
// mark above done otherwise means the batch in flight. When mark equals batch but nothing has been
// recorded, any work it covers can only lie in the batch in flight, so waiting for that one is
// enough. A mark at or below done returns at once.
void cVulkanRenderer::cImpl::FinishUpTo(uint64_t mark)
{
    if (mark == batch && recording)
        Flush();
    else if (mark > done)
        WaitInFlight(); // the only batch sent and not yet done
}

// The order of the steps matters. The waiting frame is shown while inFlight still holds its
// semaphore. Then the batch in flight is waited for, so that its set is free. Then the pass is
// closed, the buffer is sent and the two sets change places. So there is at most one batch running
// and one being recorded, and a CPU that runs ahead is held back here.
bool cVulkanRenderer::cImpl::Submit(bool signal)
{
    if (!recording)
        return false;
    ShowWaiting();
    // The set of the batch before is recorded into next, and the device's own fences are never
    // waited for while a later batch runs: that batch is done first.
    WaitInFlight();
    EndRendering();
    vkEndCommandBuffer(commands);
    VkSubmitInfo si{VK_STRUCTURE_TYPE_SUBMIT_INFO};
    si.commandBufferCount = 1;
    si.pCommandBuffers = &commands;
    if (signal) {
        si.signalSemaphoreCount = 1;
        si.pSignalSemaphores = &finished;
    }
    vkQueueSubmit(c.queue, 1, &si, fence);
    recording = false;
    SwapWithInFlight();
    inFlight.pending = true;
    ++stats.submits;
    ++batch;
    // The ring that has just come back is empty. Offsets handed out earlier belong to the ring
    // that is now in flight.
    ringAt = 0;
    return true;
}

// Hands out pieces in order, each at a multiple of align: with ringAt 300 and an alignment of 256
// the piece starts at 512. Since a full ring sends the batch, the call may close the pass and
// exchange both the ring and the command buffer. Callers therefore read ring.buffer afterwards,
// and Draw opens its pass again when the batch changed.
uint8_t* cVulkanRenderer::cImpl::Ring(uint64_t bytes, uint64_t& offset)
{
    if (bytes > ringBytes)
        return nullptr;
    const uint64_t align = std::max<uint64_t>(256, c.limits.minUniformBufferOffsetAlignment);
    uint64_t at = (ringAt + align - 1) / align * align;
    if (at + bytes > ringBytes) {
        // The ring is full: the batch goes to the device and the next one fills the other ring
        // (free once the batch before is done).
        Submit(false);
        at = 0;
    }
    offset = at;
    ringAt = at + bytes;
    return static_cast<uint8_t*>(ring.mapped) + at;
}

bool cVulkanRenderer::cImpl::MakeBuffer(Buffer& b, uint64_t size, VkBufferUsageFlags usage)
{
    VkBufferCreateInfo bci{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
    // Vulkan has no buffers of size 0, so an empty one is made with four bytes.
    bci.size = std::max<uint64_t>(size, 4);
    bci.usage = usage;
    if (vkCreateBuffer(c.device, &bci, nullptr, &b.buffer) != VK_SUCCESS)
        return false;
    VkMemoryRequirements req;
    vkGetBufferMemoryRequirements(c.device, b.buffer, &req);
    VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    mai.allocationSize = req.size;
    // Host-coherent memory needs no flush after a write: what is written before a batch is sent
    // can be read by that batch.
    mai.memoryTypeIndex =
        MemoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    if (vkAllocateMemory(c.device, &mai, nullptr, &b.memory) != VK_SUCCESS) {
        vkDestroyBuffer(c.device, b.buffer, nullptr);
        b.buffer = VK_NULL_HANDLE;
        return false;
    }
    vkBindBufferMemory(c.device, b.buffer, b.memory, 0);
    vkMapMemory(c.device, b.memory, 0, VK_WHOLE_SIZE, 0, &b.mapped);
    b.size = size;
    b.usage = usage;
    return true;
}

void cVulkanRenderer::cImpl::Free(Buffer& b)
{
    if (b.buffer)
        vkDestroyBuffer(c.device, b.buffer, nullptr);
    if (b.memory)
        vkFreeMemory(c.device, b.memory, nullptr);
    b = {};
}

// Destroys at once, so it is for images that no batch can still use; others go to retiredImages
// and arrive here through Collect. The depth copy is an image of its own, allocated with new, and
// goes together with its owner.
void cVulkanRenderer::cImpl::Free(Image& i)
{
    if (i.depthCopy) {
        Free(*i.depthCopy);
        delete i.depthCopy;
    }
    for (auto& [k, v] : i.attachments)
        vkDestroyImageView(c.device, v, nullptr);
    if (i.sampled)
        vkDestroyImageView(c.device, i.sampled, nullptr);
    if (i.sampledSrgb)
        vkDestroyImageView(c.device, i.sampledSrgb, nullptr);
    if (i.image)
        vkDestroyImage(c.device, i.image, nullptr);
    if (i.memory)
        vkFreeMemory(c.device, i.memory, nullptr);
    i = {};
}

// The caller sets type, view type, layers and mips in the image first; the rest is worked out
// here. A format with no Vulkan form, or a block format on a device without BC textures, is
// refused before anything is made. Success leaves a layout change in the batch being recorded, so
// an open pass is ended.
bool cVulkanRenderer::cImpl::MakeImage(Image& image, D3DFORMAT format, uint32_t width, uint32_t height, uint32_t depth)
{
    image.info = InfoOf(format);
    image.d3dFormat = format;
    if (image.info.format == VK_FORMAT_UNDEFINED || (image.info.block && !c.bc))
        return false;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.cpuMips = image.mips;
    VkFormatProperties fp;
    vkGetPhysicalDeviceFormatProperties(c.physical, image.info.format, &fp);
    const VkFormatFeatureFlags features = fp.optimalTilingFeatures;
    image.features = features;
    const VkFormatFeatureFlags blit = VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT |
                                      VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;
    // Levels are made by linear blits, so the format must allow reading, writing and filtering in
    // a blit; otherwise the texture keeps just the levels it has. A 200 x 50 texture gets 8
    // levels, for the edges 200, 100, 50, 25, 12, 6, 3 and 1.
    if (image.generateMips && (features & blit) == blit) {
        uint32_t edge = std::max({width, height, depth});
        image.mips = 1;
        while (edge > 1) {
            edge >>= 1;
            ++image.mips;
        }
    } else
        image.generateMips = false;
    // The uses follow from what the format can do, so one function serves textures, render targets
    // and depth surfaces. Volumes are left out as colour targets, because AttachmentView makes
    // plain 2-D views of single layers.
    VkImageUsageFlags usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    if (features & VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT)
        usage |= VK_IMAGE_USAGE_SAMPLED_BIT;
    if ((features & VK_FORMAT_FEATURE_COLOR_ATTACHMENT_BIT) && image.type == VK_IMAGE_TYPE_2D)
        usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    if (features & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT)
        usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    VkImageCreateInfo ici{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
    ici.flags = image.viewType == VK_IMAGE_VIEW_TYPE_CUBE ? VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT : 0;
    // Colour formats of 8-bit channels are read or written as sRGB where a state asks.
    if (SrgbOf(image.info.format) != VK_FORMAT_UNDEFINED)
        ici.flags |= VK_IMAGE_CREATE_MUTABLE_FORMAT_BIT;
    ici.imageType = image.type;
    ici.format = image.info.format;
    ici.extent = {width, height, depth};
    ici.mipLevels = image.mips;
    ici.arrayLayers = image.layers;
    ici.samples = VK_SAMPLE_COUNT_1_BIT;
    ici.tiling = VK_IMAGE_TILING_OPTIMAL;
    ici.usage = usage;
    ici.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (vkCreateImage(c.device, &ici, nullptr, &image.image) != VK_SUCCESS)
        return false;
    VkMemoryRequirements req;
    vkGetImageMemoryRequirements(c.device, image.image, &req);
    VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
    mai.allocationSize = req.size;
    mai.memoryTypeIndex = MemoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (vkAllocateMemory(c.device, &mai, nullptr, &image.memory) != VK_SUCCESS) {
        vkDestroyImage(c.device, image.image, nullptr);
        image.image = VK_NULL_HANDLE;
        return false;
    }
    vkBindImageMemory(c.device, image.image, image.memory, 0);
    if (usage & VK_IMAGE_USAGE_SAMPLED_BIT) {
        VkImageViewCreateInfo vci{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
        vci.image = image.image;
        vci.viewType = image.viewType;
        vci.format = image.info.format;
        vci.components = image.info.swizzle;
        // Depth formats read as textures give their depth.
        vci.subresourceRange = {image.info.aspect & ~VkImageAspectFlags(VK_IMAGE_ASPECT_STENCIL_BIT), 0, image.mips,
                                0, image.layers};
        vkCreateImageView(c.device, &vci, nullptr, &image.sampled);
    }
    // Every image lives in the general layout.
    EndRendering();
    // A new image has no contents to keep and no earlier access to wait for, hence the undefined
    // old layout and the empty source mask. The change covers all levels and layers at once; the
    // copies, passes and descriptors that follow name the general layout and need no other change.
    VkImageMemoryBarrier ib{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    ib.srcAccessMask = 0;
    ib.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
    ib.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    ib.newLayout = VK_IMAGE_LAYOUT_GENERAL;
    ib.srcQueueFamilyIndex = ib.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    ib.image = image.image;
    ib.subresourceRange = {image.info.aspect, 0, image.mips, 0, image.layers};
    vkCmdPipelineBarrier(Commands(), VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &ib);
    return true;
}

// Goes through SurfaceImage, so it may make the image, which ends an open pass; Draw calls it
// before it opens its own. Null when no depth surface is set, when its image cannot be made, or
// when the format has no depth.
Image* cVulkanRenderer::cImpl::DepthTargetOf(const DeviceMirror& mirror)
{
    auto* d = dynamic_cast<cSurface*>(mirror.depthStencil);
    uint32_t layer = 0, mip = 0;
    cLevel* level = nullptr;
    Image* image = d ? SurfaceImage(d, layer, mip, level) : nullptr;
    return image && (image->info.aspect & VK_IMAGE_ASPECT_DEPTH_BIT) ? image : nullptr;
}

// Makes the copy's image at the first call, in the format and size of the depth image, and keeps
// it there for later frames. While nothing has written the depth since, the same copy serves again
// without a command. Null when the device cannot make such an image or cannot sample it.
Image* cVulkanRenderer::cImpl::DepthCopyOf(Image& depth)
{
    if (!depth.depthCopy) {
        auto* copy = new Image;
        if (!MakeImage(*copy, depth.d3dFormat, depth.width, depth.height, 1) || !copy->sampled) {
            Free(*copy);
            delete copy;
            return nullptr;
        }
        depth.depthCopy = copy;
        // One above the count of writes, so that the test below sees a difference and fills the
        // new copy: with 7 writes counted it starts at 8.
        depth.depthCopiedAt = depth.depthWrites + 1;
    }
    if (depth.depthCopiedAt != depth.depthWrites) {
        // The copy stands between two barriers. The first lets the depth drawn so far land before
        // it is read, the second lets the copy land before a shader samples it.
        EndRendering();
        Barrier();
        VkImageCopy region{};
        region.srcSubresource = {depth.info.aspect, 0, 0, 1};
        region.dstSubresource = region.srcSubresource;
        region.extent = {depth.width, depth.height, 1};
        vkCmdCopyImage(Commands(), depth.image, VK_IMAGE_LAYOUT_GENERAL, depth.depthCopy->image,
                       VK_IMAGE_LAYOUT_GENERAL, 1, &region);
        Barrier();
        depth.depthCopiedAt = depth.depthWrites;
    }
    return depth.depthCopy;
}

// Finds the image of a texture or stand-alone surface, or makes it from the object's top level. It
// uploads nothing; that is left to UploadAll and SurfaceImage. A failure is not remembered, so the
// next call tries again.
Image* cVulkanRenderer::cImpl::ImageOf(cObjectBase* owner)
{
    auto it = images.find(owner);
    if (it != images.end())
        return &it->second;
    Image image;
    D3DFORMAT format = 0;
    if (!Describe(owner, image, format))
        return nullptr;
    const cLevel& top = image.Level(0);
    if (!MakeImage(image, format, top.width, top.height, top.depth))
        return nullptr;
    return &images.emplace(owner, image).first->second;
}

// Copies one level from CPU memory through the ring into the image. Rows are packed without gaps
// on the way: an A8R8G8B8 level 5 texels wide takes 20 bytes a row, whatever its pitch in memory.
// If no staging buffer can be made, the level stays marked as newer on the CPU.
void cVulkanRenderer::cImpl::Upload(Image& image, size_t index)
{
    // index: layer * mips + mip, as the texture keeps its levels.
    cLevel* level = &image.Level(index);
    const uint32_t layer = uint32_t(index / image.cpuMips), mip = uint32_t(index % image.cpuMips);
    ++image.depthWrites;
    if (image.generateMips && mip == 0)
        image.mipsStale = true;
    if (!image.info.cpuLayoutMatches) {
        level->cpuNewer = false; // depth lives on the device only
        return;
    }
    const uint32_t rowBytes = image.info.block ? ((level->width + 3) / 4) * image.info.texelBytes
                                               : level->width * image.info.texelBytes;
    const uint32_t rows = image.info.block ? (level->height + 3) / 4 : level->height;
    const uint64_t bytes = uint64_t(rowBytes) * rows * level->depth;
    EndRendering();
    uint64_t offset = 0;
    uint8_t* to = Ring(bytes, offset);
    VkBuffer source = ring.buffer; // after Ring: a full ring is finished and the other one taken
    if (!to) {
        // A level larger than the ring goes through a buffer of its own, kept until the batch is done.
        Buffer staging;
        if (!MakeBuffer(staging, bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT))
            return;
        retiredBuffers.push_back(staging);
        source = staging.buffer;
        to = static_cast<uint8_t*>(staging.mapped);
    }
    // The source is stepped through by slice and pitch, the packed copy by rows and rowBytes. The
    // copy command below leaves the row length at 0, which tells Vulkan that the rows follow each
    // other directly.
    for (uint32_t z = 0; z < level->depth; ++z)
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(to + (uint64_t(z) * rows + y) * rowBytes,
                        level->bytes.data() + size_t(z) * level->slice + size_t(y) * level->pitch, rowBytes);
    VkBufferImageCopy copy{};
    copy.bufferOffset = offset;
    copy.imageSubresource = {image.info.aspect, mip, layer, 1};
    copy.imageExtent = {level->width, level->height, level->depth};
    // The first barrier lets earlier work on the image finish before it is overwritten, the second
    // makes the new texels visible to the draws that follow.
    Barrier();
    vkCmdCopyBufferToImage(Commands(), source, image.image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
    Barrier();
    level->cpuNewer = false;
}

void cVulkanRenderer::cImpl::GenerateMips(Image& image)
{
    EndRendering();
    Barrier();
    VkCommandBuffer cmd = Commands();
    // Each level is read from the one made just before, so a barrier follows each blit. Edges stop
    // at 1: level 3 of a 16 x 4 image is 2 x 1. All layers of a level go in one blit, so a cube's
    // six faces are made together.
    for (uint32_t mip = 1; mip < image.mips; ++mip) {
        VkImageBlit blit{};
        blit.srcSubresource = {image.info.aspect, mip - 1, 0, image.layers};
        blit.srcOffsets[1] = {int32_t(std::max(1u, image.width >> (mip - 1))),
                              int32_t(std::max(1u, image.height >> (mip - 1))),
                              int32_t(std::max(1u, image.depth >> (mip - 1)))};
        blit.dstSubresource = {image.info.aspect, mip, 0, image.layers};
        blit.dstOffsets[1] = {int32_t(std::max(1u, image.width >> mip)), int32_t(std::max(1u, image.height >> mip)),
                              int32_t(std::max(1u, image.depth >> mip))};
        vkCmdBlitImage(cmd, image.image, VK_IMAGE_LAYOUT_GENERAL, image.image, VK_IMAGE_LAYOUT_GENERAL, 1, &blit,
                       VK_FILTER_LINEAR);
        Barrier();
    }
    image.mipsStale = false;
}

// Sends up just the levels the CPU has changed, so an unchanged texture costs no command. A caller
// that wants generated levels runs GenerateMips after this, since an upload of the first level is
// what makes them stale.
void cVulkanRenderer::cImpl::UploadAll(Image& image)
{
    for (size_t i = 0; i < image.LevelCount(); ++i)
        if (image.Level(i).cpuNewer)
            Upload(image, i);
}

// The sRGB view is made at the first request and kept. When the format has no such form, or the
// second view cannot be made, the plain view is given instead. The result is null only when the
// image cannot be sampled at all.
VkImageView cVulkanRenderer::cImpl::SampledView(Image& image, bool srgb)
{
    const VkFormat format = SrgbOf(image.info.format);
    if (!srgb || format == VK_FORMAT_UNDEFINED || !image.sampled)
        return image.sampled;
    if (!image.sampledSrgb) {
        VkImageViewCreateInfo vci{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
        vci.image = image.image;
        vci.viewType = image.viewType;
        vci.format = format;
        vci.components = image.info.swizzle;
        vci.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, image.mips, 0, image.layers};
        if (vkCreateImageView(c.device, &vci, nullptr, &image.sampledSrgb) != VK_SUCCESS)
            return image.sampled;
    }
    return image.sampledSrgb;
}

// Makes a view of one level of one layer at its first use and keeps it with the image. A request
// for sRGB on a format without that form gives the plain view, and its key then has no sRGB bit
// either.
VkImageView cVulkanRenderer::cImpl::AttachmentView(Image& image, uint32_t layer, uint32_t mip, bool srgb)
{
    const VkFormat format = srgb && SrgbOf(image.info.format) ? SrgbOf(image.info.format) : image.info.format;
    // Layer 3, mip 2 in sRGB has the key 0x38002. The sRGB bit shares the low half with the mip,
    // which stays far below it.
    const uint32_t key = layer << 16 | mip | (format != image.info.format ? 0x8000u : 0u);
    auto it = image.attachments.find(key);
    if (it != image.attachments.end())
        return it->second;
    VkImageViewCreateInfo vci{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    vci.image = image.image;
    vci.viewType = VK_IMAGE_VIEW_TYPE_2D;
    vci.format = format;
    vci.components = kIdentity;
    vci.subresourceRange = {image.info.aspect, mip, 1, layer, 1};
    VkImageView view = VK_NULL_HANDLE;
    if (vkCreateImageView(c.device, &vci, nullptr, &view) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    image.attachments[key] = view;
    return view;
}

// A surface that belongs to a texture uses the texture's image, and its index splits into layer
// and mip: index 7 of a cube with 3 levels is layer 2, mip 1. Bytes the CPU has changed go up
// here, so what is drawn or copied afterwards lands on top of them. The out values are set only
// when an image is returned.
Image* cVulkanRenderer::cImpl::SurfaceImage(cSurface* surface, uint32_t& layer, uint32_t& mip, cLevel*& level)
{
    cObjectBase* owner = surface->mContainer ? surface->mContainer : surface;
    Image* image = ImageOf(owner);
    if (!image)
        return nullptr;
    const size_t index = surface->mContainer ? surface->mLevelIndex : 0;
    layer = uint32_t(index / image->cpuMips);
    mip = uint32_t(index % image->cpuMips);
    level = surface->mLevel;
    if (level->cpuNewer)
        Upload(*image, index);
    return image;
}

// Reads the targets from the mirror, brings their images up to date and takes the smallest width
// and height among them as the area. When they are those of the current pass, that pass goes on;
// otherwise it is ended and a new one is set up. False when no colour target is set or the image
// of one cannot be made.
bool cVulkanRenderer::cImpl::BeginRendering(cDevice& device, VkFormat* formats, uint32_t& colourCount,
                                            VkFormat& depthFormat, bool record)
{
    const DeviceMirror& mirror = device.mMirror;
    VkImageView views[5] = {};
    VkRenderingAttachmentInfo colour[4]{};
    VkRenderingAttachmentInfo depth{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    VkExtent2D extent{~0u, ~0u};
    colourCount = 0;
    depthFormat = VK_FORMAT_UNDEFINED;
    for (uint32_t i = 0; i < 4; ++i) {
        formats[i] = VK_FORMAT_UNDEFINED;
        auto* s = dynamic_cast<cSurface*>(mirror.renderTargets[i]);
        if (!s)
            continue;
        uint32_t layer = 0, mip = 0;
        cLevel* level = nullptr;
        Image* image = SurfaceImage(s, layer, mip, level);
        if (!image)
            return false;
        // Direct3D writes sRGB into the first target only.
        const bool srgb = i == 0 && mirror.renderStates[D3DRS_SRGBWRITEENABLE] != 0 &&
                          SrgbOf(image->info.format) != VK_FORMAT_UNDEFINED;
        views[i] = AttachmentView(*image, layer, mip, srgb);
        formats[i] = srgb ? SrgbOf(image->info.format) : image->info.format;
        colour[i] = {VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
        colour[i].imageView = views[i];
        colour[i].imageLayout = VK_IMAGE_LAYOUT_GENERAL;
        colour[i].loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        colour[i].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        extent.width = std::min(extent.width, level->width);
        extent.height = std::min(extent.height, level->height);
        // Places are counted up to the last target in use: targets 0 and 2 give a count of 3, with
        // an attachment of no view at place 1. A pipeline counts its colour formats the same way.
        colourCount = i + 1;
        // From now on the device's texels count as the newer ones, and Download will copy them
        // back when it is asked for this level.
        level->gpuNewer = true;
        if (image->generateMips && mip == 0)
            image->mipsStale = true;
    }
    if (auto* d = dynamic_cast<cSurface*>(mirror.depthStencil)) {
        uint32_t layer = 0, mip = 0;
        cLevel* level = nullptr;
        Image* image = SurfaceImage(d, layer, mip, level);
        if (image && (image->info.aspect & VK_IMAGE_ASPECT_DEPTH_BIT)) {
            views[4] = AttachmentView(*image, layer, mip);
            depthFormat = image->info.format;
            depth.imageView = views[4];
            depth.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
            depth.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
            depth.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
            extent.width = std::min(extent.width, level->width);
            extent.height = std::min(extent.height, level->height);
        }
    }
    if (colourCount == 0 || extent.width == ~0u)
        return false;
    // Comparing the views is not enough: an upload inside SurfaceImage may have ended the pass
    // meanwhile, and then a new one is needed on the same targets. So one of the two flags must
    // still be set.
    if ((rendering || passWaiting) && std::memcmp(views, renderingViews, sizeof views) == 0 &&
        extent.width == renderingExtent.width && extent.height == renderingExtent.height) {
        if (record)
            OpenPass();
        return true;
    }
    EndRendering();
    Barrier();
    pass = {};
    pass.colourCount = colourCount;
    for (uint32_t i = 0; i < colourCount; ++i)
        pass.colour[i] = views[i] ? colour[i] : VkRenderingAttachmentInfo{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    if (views[4]) {
        pass.depth = depth;
        pass.hasDepth = true;
        // D16 is the one depth format InfoOf gives without a stencil; the other has both parts in
        // the same view, which therefore serves twice.
        if (depthFormat != VK_FORMAT_D16_UNORM) {
            pass.stencil = depth;
            pass.hasStencil = true;
        }
    }
    passWaiting = true;
    std::memcpy(renderingViews, views, sizeof views);
    renderingExtent = extent;
    if (record)
        OpenPass();
    return true;
}

// Each shader object gets one module for each alpha-test variant it is drawn with, made at the
// first such draw. Null when the tokens are not a readable record, when the code has no store the
// test can stand in front of, or when the device refuses the module. A null result is not kept, so
// a later draw goes through the same steps again.
ShaderModule* cVulkanRenderer::cImpl::ModuleOf(cObjectBase* shader, const std::vector<uint32_t>& tokens,
                                               uint32_t variant)
{
    auto it = modules.find({shader, variant});
    if (it != modules.end())
        return &it->second;
    ShaderModule m;
    if (!ReadShaderRecord(tokens.data(), tokens.size(), m.record))
        return nullptr;
    if (variant) {
        m.record.spirv = WithAlphaTest(m.record.spirv, variant >> 8, variant & 0xFF);
        if (m.record.spirv.empty())
            return nullptr;
    }
    VkShaderModuleCreateInfo sci{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    sci.codeSize = m.record.spirv.size() * 4;
    sci.pCode = m.record.spirv.data();
    if (vkCreateShaderModule(c.device, &sci, nullptr, &m.module) != VK_SUCCESS)
        return nullptr;
    return &modules.emplace(std::make_pair(shader, variant), std::move(m)).first->second;
}

// Compiles generated HLSL once and keeps the module by its text, so draws of the same
// fixed-function shape share it. An empty text is the sign from FixedPixelText that a stage's
// operation is unknown, and gives null. The compiler's messages are dropped here; Draw reports the
// refused draw in its own words.
ShaderModule* cVulkanRenderer::cImpl::Generated(const std::string& text, bool vertex, uint32_t variant)
{
    if (text.empty())
        return nullptr;
    const std::string key = text + "#" + std::to_string(variant);
    auto it = generated.find(key);
    if (it != generated.end())
        return &it->second;
    HlslSource source{text, "main", vertex ? 0xFFFE0300u : 0xFFFF0300u, {}};
    std::vector<uint32_t> code;
    std::string messages;
    ShaderModule m;
    if (!CompileHlsl(source, code, messages) || !ReadShaderRecord(code.data(), code.size(), m.record))
        return nullptr;
    if (variant) {
        m.record.spirv = WithAlphaTest(m.record.spirv, variant >> 8, variant & 0xFF);
        if (m.record.spirv.empty())
            return nullptr;
    }
    VkShaderModuleCreateInfo sci{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
    sci.codeSize = m.record.spirv.size() * 4;
    sci.pCode = m.record.spirv.data();
    if (vkCreateShaderModule(c.device, &sci, nullptr, &m.module) != VK_SUCCESS)
        return nullptr;
    return &generated.emplace(key, std::move(m)).first->second;
}

// The key packs the sampler's states side by side: three bits for each address mode and filter
// from bit 0 on, four for the first mip level at bit 18, and the whole 32 bits of the level bias
// in the upper half. A state that the code below comes to use must join the key, or two different
// samplers would share one entry.
VkSampler cVulkanRenderer::cImpl::SamplerFor(const uint32_t* s)
{
    const uint64_t key = uint64_t(s[D3DSAMP_ADDRESSU] & 7) | uint64_t(s[D3DSAMP_ADDRESSV] & 7) << 3 |
                         uint64_t(s[D3DSAMP_ADDRESSW] & 7) << 6 | uint64_t(s[D3DSAMP_MAGFILTER] & 7) << 9 |
                         uint64_t(s[D3DSAMP_MINFILTER] & 7) << 12 | uint64_t(s[D3DSAMP_MIPFILTER] & 7) << 15 |
                         uint64_t(s[D3DSAMP_MAXMIPLEVEL] & 15) << 18 | uint64_t(s[D3DSAMP_MAXANISOTROPY] & 31) << 22 |
                         uint64_t(s[D3DSAMP_MIPMAPLODBIAS]) << 32;
    auto it = samplers.find(key);
    if (it != samplers.end())
        return it->second;
    auto filter = [](uint32_t f) { return f >= D3DTEXF_LINEAR ? VK_FILTER_LINEAR : VK_FILTER_NEAREST; };
    VkSamplerCreateInfo sci{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
    sci.magFilter = filter(s[D3DSAMP_MAGFILTER]);
    sci.minFilter = filter(s[D3DSAMP_MINFILTER]);
    sci.mipmapMode = s[D3DSAMP_MIPFILTER] >= D3DTEXF_LINEAR ? VK_SAMPLER_MIPMAP_MODE_LINEAR
                                                            : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    sci.addressModeU = Address(s[D3DSAMP_ADDRESSU]);
    sci.addressModeV = Address(s[D3DSAMP_ADDRESSV]);
    sci.addressModeW = Address(s[D3DSAMP_ADDRESSW]);
    float bias;
    std::memcpy(&bias, &s[D3DSAMP_MIPMAPLODBIAS], 4);
    // The bias arrives as raw bits, so it may be an infinity or not a number; those count as 0,
    // since clamp has no defined answer for the latter.
    sci.mipLodBias = std::isfinite(bias) ? std::clamp(bias, -15.0f, 15.0f) : 0.0f;
    sci.minLod = float(s[D3DSAMP_MAXMIPLEVEL] & 15);
    // Without mip filtering the first allowed level alone is read. The range is 0.25 wide and not
    // 0, so that the level of detail can still rise above 0 and Vulkan can choose the minification
    // filter; rounded to the nearest level it still gives the first one.
    sci.maxLod = s[D3DSAMP_MIPFILTER] == D3DTEXF_NONE ? sci.minLod + 0.25f : VK_LOD_CLAMP_NONE;
    sci.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    VkSampler sampler = VK_NULL_HANDLE;
    vkCreateSampler(c.device, &sci, nullptr, &sampler);
    samplers[key] = sampler;
    return sampler;
}

// Gives the device's copy of a vertex or index buffer with the written range brought up to date.
// An unchanged buffer is used as it is. A changed one is written in place if the device is done
// with it or the lock promised to overwrite nothing in use; otherwise it is retired and another
// takes its place. Null when no memory can be had, and then no empty entry stays in the map.
Buffer* cVulkanRenderer::cImpl::BufferOf(cObjectBase* owner, const std::vector<uint8_t>& bytes, DirtyRange& dirty,
                                         VkBufferUsageFlags usage)
{
    Buffer& b = buffers[owner];
    if (b.buffer && dirty.dirty && b.usedIn > done && !dirty.noOverwrite) {
        // Work not yet run (recorded, or in flight) reads the old bytes: they stay until the batch is done, and the
        // buffer's new bytes go to a buffer of their own.
        retiredBuffers.push_back(b);
        b = {};
    }
    if (!b.buffer) {
        // A spare fits only when both size and use are the same. Its memory still holds some other
        // buffer's bytes, so the dirty range decides below how much of it is written.
        const uint64_t size = bytes.size();
        auto spare = spareBuffers.find(SpareKey{size, usage});
        if (spare != spareBuffers.end() && !spare->second.empty()) {
            b = spare->second.back();
            spare->second.pop_back();
            spareBytes -= size;
        } else if (!MakeBuffer(b, size, usage)) {
            buffers.erase(owner);
            return nullptr;
        }
        // A discarding lock leaves only what was written since defined; any other the whole.
        if (!dirty.discarded)
            dirty.All();
    }
    if (dirty.dirty) {
        // Only what was written (no-overwrite locks leave the rest as draws issued read it).
        const uint64_t lo = std::min<uint64_t>(dirty.lo, bytes.size()), hi = std::min<uint64_t>(dirty.hi, bytes.size());
        // The range was cut to the buffer's size above; an empty one copies nothing.
        if (hi > lo)
            std::memcpy(static_cast<uint8_t*>(b.mapped) + lo, bytes.data() + lo, size_t(hi - lo));
        dirty.Clear();
    }
    b.usedIn = batch;
    return &b;
}

// Goes from cheap to dear: the key of the last draw, then the map of known keys, then a new
// pipeline. Viewport, scissor, stencil reference and masks, and blend constants are dynamic states
// set by Draw, so they are not in the key and changing them makes no pipeline. A refusal gives
// null and is not kept.
VkPipeline cVulkanRenderer::cImpl::PipelineFor(const PipelineKey& key, const ShaderModule& vs, const ShaderModule& ps)
{
    ++stats.pipelineLookups;
    // Draws in a row mostly share their state.
    if (lastPipeline && std::memcmp(&key, &lastKey, sizeof key) == 0)
        return lastPipeline;
    const std::string bytes(reinterpret_cast<const char*>(&key), sizeof key);
    auto it = pipelines.find(bytes);
    if (it != pipelines.end()) {
        lastKey = key;
        lastPipeline = it->second;
        return it->second;
    }
    VkPipelineShaderStageCreateInfo stages[2]{};
    stages[0] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vs.module;
    stages[0].pName = "main";
    stages[1] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = ps.module;
    stages[1].pName = "main";
    VkVertexInputAttributeDescription attributes[16];
    VkVertexInputBindingDescription bindings[16];
    for (uint32_t i = 0; i < key.attributeCount; ++i)
        attributes[i] = {key.attributes[i].location, key.attributes[i].binding, VkFormat(key.attributes[i].format),
                         key.attributes[i].offset};
    VkVertexInputBindingDivisorDescriptionEXT divisors[16];
    uint32_t divisorCount = 0;
    for (uint32_t i = 0; i < key.bindingCount; ++i) {
        bindings[i] = {key.bindings[i].binding, key.bindings[i].stride,
                       key.bindings[i].instance ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX};
        // One instance per element is what Vulkan does by itself, so only larger divisors are
        // listed. The structure is chained only when the list has entries, as the extension behind
        // it may not be enabled.
        if (key.bindings[i].instance > 1)
            divisors[divisorCount++] = {key.bindings[i].binding, key.bindings[i].instance};
    }
    VkPipelineVertexInputDivisorStateCreateInfoEXT divisorState{
        VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_DIVISOR_STATE_CREATE_INFO_EXT};
    divisorState.vertexBindingDivisorCount = divisorCount;
    divisorState.pVertexBindingDivisors = divisors;
    VkPipelineVertexInputStateCreateInfo vi{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    if (divisorCount)
        vi.pNext = &divisorState;
    vi.vertexAttributeDescriptionCount = key.attributeCount;
    vi.pVertexAttributeDescriptions = attributes;
    vi.vertexBindingDescriptionCount = key.bindingCount;
    vi.pVertexBindingDescriptions = bindings;
    VkPipelineInputAssemblyStateCreateInfo ia{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    ia.topology = VkPrimitiveTopology(key.topology);
    VkPipelineViewportStateCreateInfo vp{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    vp.viewportCount = 1;
    vp.scissorCount = 1;
    VkPipelineRasterizationStateCreateInfo rs{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    rs.polygonMode = key.fill == 1 ? VK_POLYGON_MODE_POINT : key.fill == 2 ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
    // Seen on the screen (y down), Direct3D's counter-clockwise is Vulkan's counter-clockwise.
    rs.frontFace = VK_FRONT_FACE_CLOCKWISE;
    // 3 culls counter-clockwise triangles and 2 clockwise ones. With clockwise faces as the front,
    // that means the back and the front faces.
    rs.cullMode = key.cull == 3 ? VK_CULL_MODE_BACK_BIT : key.cull == 2 ? VK_CULL_MODE_FRONT_BIT : VK_CULL_MODE_NONE;
    rs.lineWidth = 1.0f;
    float bias, slope;
    std::memcpy(&bias, &key.depthBias, 4);
    std::memcpy(&slope, &key.slopeBias, 4);
    if (bias != 0.0f || slope != 0.0f) {
        // A bias of 0.0001 becomes 0.0001 * 16777216, about 1678 units.
        rs.depthBiasEnable = VK_TRUE;
        // Direct3D's bias is in depth units; a 24-bit buffer's unit is 2^-24.
        rs.depthBiasConstantFactor = bias * float(1 << 24);
        rs.depthBiasSlopeFactor = slope;
    }
    VkPipelineMultisampleStateCreateInfo ms{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    ms.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineDepthStencilStateCreateInfo ds{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    // Without a depth attachment there is nothing to test against, so the tests go off whatever
    // the states say. Writing also needs the test to be on, in Direct3D as in Vulkan.
    ds.depthTestEnable = key.depthFormat && key.zenable;
    ds.depthWriteEnable = key.depthFormat && key.zenable && key.zwrite;
    ds.depthCompareOp = VkCompareOp(Compare(key.zfunc));
    ds.stencilTestEnable = key.depthFormat && key.stencil;
    // The three zeros at the end are the two masks and the reference. They are dynamic, so Draw
    // supplies the real values.
    ds.front = {VkStencilOp(StencilOp(key.stencilFail)), VkStencilOp(StencilOp(key.stencilPass)),
                VkStencilOp(StencilOp(key.stencilZFail)), VkCompareOp(Compare(key.stencilFunc)), 0, 0, 0};
    // With one-sided stencil both faces use the same operations. With two sides the
    // counter-clockwise states go to the back faces, as clockwise ones are the front.
    ds.back = key.twoSided ? VkStencilOpState{VkStencilOp(StencilOp(key.ccwFail)), VkStencilOp(StencilOp(key.ccwPass)),
                                              VkStencilOp(StencilOp(key.ccwZFail)),
                                              VkCompareOp(Compare(key.ccwFunc)), 0, 0, 0}
                           : ds.front;
    VkPipelineColorBlendAttachmentState blend[4]{};
    for (uint32_t i = 0; i < key.colourCount; ++i) {
        VkPipelineColorBlendAttachmentState& b = blend[i];
        b.colorWriteMask = key.writeMasks[i] & 0xF;
        b.blendEnable = key.blend;
        uint32_t src = key.srcBlend, dst = key.dstBlend;
        // One code stands for both factors here and overrides the destination state: 12 gives
        // source alpha and one minus source alpha, 13 the same two exchanged.
        if (src == 12) { // both source alpha
            src = 5;
            dst = 6;
        } else if (src == 13) {
            src = 6;
            dst = 5;
        }
        b.srcColorBlendFactor = BlendFactor(src);
        b.dstColorBlendFactor = BlendFactor(dst);
        b.colorBlendOp = BlendOp(key.blendOp);
        if (key.separateAlpha) {
            b.srcAlphaBlendFactor = BlendFactor(key.srcAlpha);
            b.dstAlphaBlendFactor = BlendFactor(key.dstAlpha);
            b.alphaBlendOp = BlendOp(key.alphaOp);
        } else {
            b.srcAlphaBlendFactor = BlendFactor(src);
            b.dstAlphaBlendFactor = BlendFactor(dst);
            b.alphaBlendOp = b.colorBlendOp;
        }
        // Colour factors name the alpha channel's counterpart for alpha.
        auto alphaOf = [](VkBlendFactor f) {
            switch (f) {
            case VK_BLEND_FACTOR_SRC_COLOR: return VK_BLEND_FACTOR_SRC_ALPHA;
            case VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
            case VK_BLEND_FACTOR_DST_COLOR: return VK_BLEND_FACTOR_DST_ALPHA;
            case VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
            case VK_BLEND_FACTOR_CONSTANT_COLOR: return VK_BLEND_FACTOR_CONSTANT_ALPHA;
            case VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_ALPHA;
            case VK_BLEND_FACTOR_SRC_ALPHA_SATURATE: return VK_BLEND_FACTOR_ONE;
            default: return f;
            }
        };
        b.srcAlphaBlendFactor = alphaOf(b.srcAlphaBlendFactor);
        b.dstAlphaBlendFactor = alphaOf(b.dstAlphaBlendFactor);
    }
    VkPipelineColorBlendStateCreateInfo cb{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    cb.attachmentCount = key.colourCount;
    cb.pAttachments = blend;
    const VkDynamicState dynamic[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                      VK_DYNAMIC_STATE_STENCIL_REFERENCE, VK_DYNAMIC_STATE_STENCIL_COMPARE_MASK,
                                      VK_DYNAMIC_STATE_STENCIL_WRITE_MASK, VK_DYNAMIC_STATE_BLEND_CONSTANTS};
    VkPipelineDynamicStateCreateInfo dy{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dy.dynamicStateCount = uint32_t(std::size(dynamic));
    dy.pDynamicStates = dynamic;
    VkFormat colourFormats[4];
    for (uint32_t i = 0; i < 4; ++i)
        colourFormats[i] = VkFormat(key.colourFormats[i]);
    // Dynamic rendering has no render pass object to take formats from, so they are named here and
    // must agree with the pass the pipeline is used in. Draw fills them from what BeginRendering
    // returned for this very draw.
    VkPipelineRenderingCreateInfo rci{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    rci.colorAttachmentCount = key.colourCount;
    rci.pColorAttachmentFormats = colourFormats;
    rci.depthAttachmentFormat = VkFormat(key.depthFormat);
    rci.stencilAttachmentFormat = key.depthFormat && key.depthFormat != VK_FORMAT_D16_UNORM ? VkFormat(key.depthFormat)
                                                                                             : VK_FORMAT_UNDEFINED;
    VkGraphicsPipelineCreateInfo gci{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO};
    gci.pNext = &rci;
    gci.stageCount = 2;
    gci.pStages = stages;
    gci.pVertexInputState = &vi;
    gci.pInputAssemblyState = &ia;
    gci.pViewportState = &vp;
    gci.pRasterizationState = &rs;
    gci.pMultisampleState = &ms;
    gci.pDepthStencilState = &ds;
    gci.pColorBlendState = &cb;
    gci.pDynamicState = &dy;
    gci.layout = layout;
    VkPipeline pipeline = VK_NULL_HANDLE;
    if (vkCreateGraphicsPipelines(c.device, VK_NULL_HANDLE, 1, &gci, nullptr, &pipeline) != VK_SUCCESS)
        return VK_NULL_HANDLE;
    ++stats.pipelinesMade;
    pipelines[bytes] = pipeline;
    lastKey = key;
    lastPipeline = pipeline;
    return pipeline;
}

// Makes the new chain with the old one as its predecessor and then destroys the old one whether or
// not the new one was made, since Vulkan retires it in both cases. When the creation fails, s is
// left without a chain; the earlier returns leave the old one in place. PresentTo marks the window
// refused on either.
bool cVulkanRenderer::cImpl::MakeSwapChain(SwapChain& s, const VkSurfaceCapabilitiesKHR& caps, VkExtent2D extent,
                                           bool vsync)
{
    if (!(caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT))
        return false;
    uint32_t n = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(c.physical, s.surface, &n, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(n);
    vkGetPhysicalDeviceSurfaceFormatsKHR(c.physical, s.surface, &n, formats.data());
    if (n == 0)
        return false;
    // The back buffer's bytes as they are: a linear format, not an sRGB one.
    VkSurfaceFormatKHR format = formats[0];
    for (VkFormat wanted : {VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_R8G8B8A8_UNORM}) {
        auto it = std::find_if(formats.begin(), formats.begin() + n,
                               [&](const VkSurfaceFormatKHR& f) { return f.format == wanted; });
        if (it != formats.begin() + n) {
            format = *it;
            break;
        }
    }
    // V-sync waits for the display (FIFO, which every surface has); without it frames go out
    // at once, else replace the one waiting.
    VkPresentModeKHR mode = VK_PRESENT_MODE_FIFO_KHR;
    if (!vsync) {
        vkGetPhysicalDeviceSurfacePresentModesKHR(c.physical, s.surface, &n, nullptr);
        std::vector<VkPresentModeKHR> modes(n);
        vkGetPhysicalDeviceSurfacePresentModesKHR(c.physical, s.surface, &n, modes.data());
        // The loop keeps the last mode it finds, so immediate wins over mailbox, and FIFO stays
        // when the surface offers neither.
        for (VkPresentModeKHR wanted : {VK_PRESENT_MODE_MAILBOX_KHR, VK_PRESENT_MODE_IMMEDIATE_KHR})
            if (std::find(modes.begin(), modes.begin() + n, wanted) != modes.begin() + n)
                mode = wanted;
    }
    VkCompositeAlphaFlagBitsKHR alpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    // Opaque is taken when offered. Otherwise the lowest bit the surface supports is used, because
    // naming an unsupported mode makes the creation invalid.
    if (!(caps.supportedCompositeAlpha & alpha))
        for (uint32_t bit = 1; bit <= VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR; bit <<= 1)
            if (caps.supportedCompositeAlpha & bit) {
                alpha = VkCompositeAlphaFlagBitsKHR(bit);
                break;
            }
    VkSwapchainCreateInfoKHR sci{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    sci.surface = s.surface;
    // At least two images, so that one can be drawn while another is shown, but no more than the
    // surface allows. A maxImageCount of 0 means that there is no upper limit.
    sci.minImageCount = std::max(caps.minImageCount, 2u);
    if (caps.maxImageCount)
        sci.minImageCount = std::min(sci.minImageCount, caps.maxImageCount);
    sci.imageFormat = format.format;
    sci.imageColorSpace = format.colorSpace;
    sci.imageExtent = extent;
    sci.imageArrayLayers = 1;
    sci.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    sci.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    sci.preTransform = caps.currentTransform;
    sci.compositeAlpha = alpha;
    sci.presentMode = mode;
    sci.clipped = VK_TRUE;
    sci.oldSwapchain = s.chain;
    // The old chain's images may still be on their way to the screen.
    Flush();
    vkQueueWaitIdle(c.queue);
    VkSwapchainKHR made = VK_NULL_HANDLE;
    const VkResult r = vkCreateSwapchainKHR(c.device, &sci, nullptr, &made);
    if (s.chain)
        vkDestroySwapchainKHR(c.device, s.chain, nullptr);
    s.chain = VK_NULL_HANDLE;
    s.images.clear();
    if (r != VK_SUCCESS)
        return false;
    s.chain = made;
    vkGetSwapchainImagesKHR(c.device, made, &n, nullptr);
    s.images.resize(n);
    vkGetSwapchainImagesKHR(c.device, made, &n, s.images.data());
    s.extent = extent;
    s.vsync = vsync;
    s.stale = false;
    return true;
}

// Acquires an image, blits the level into it and sends the batch; the present itself is left to
// ShowWaiting. An out-of-date chain returns false without touching failed, on which PresentTo
// makes the chain again and retries. Other errors set failed. A chain that is merely suboptimal is
// still used for this frame.
bool cVulkanRenderer::cImpl::ShowThrough(SwapChain& s, Image& image, uint32_t layer, uint32_t mip,
                                         const cLevel& level, bool& failed)
{
    // The frame before goes to the screen first: no image stays acquired while another is.
    ShowWaiting();
    if (s.refused) {
        failed = true;
        return false;
    }
    uint32_t index = 0;
    VkResult r = vkAcquireNextImageKHR(c.device, s.chain, UINT64_MAX, VK_NULL_HANDLE, acquired, &index);
    if (r == VK_ERROR_OUT_OF_DATE_KHR)
        return false;
    if ((r != VK_SUCCESS && r != VK_SUBOPTIMAL_KHR) || index >= s.images.size()) {
        failed = true;
        return false;
    }
    // The CPU waits here until the image is free, so the batch that draws into it needs no
    // semaphore to wait on. The fence must be reset before the next acquire can use it.
    vkWaitForFences(c.device, 1, &acquired, VK_TRUE, UINT64_MAX);
    vkResetFences(c.device, 1, &acquired);
    EndRendering();
    Barrier();
    VkCommandBuffer cmd = Commands();
    VkImageMemoryBarrier ib{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
    // The blit covers the whole image, so its old contents may be thrown away: the old layout is
    // given as undefined and nothing earlier is waited for.
    ib.srcAccessMask = 0;
    ib.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    ib.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    ib.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    ib.srcQueueFamilyIndex = ib.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    ib.image = s.images[index];
    ib.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &ib);
    // The back buffer fills the window; scaled (linear) when their sizes differ.
    VkImageBlit blit{};
    blit.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, mip, layer, 1};
    blit.srcOffsets[1] = {int32_t(level.width), int32_t(level.height), 1};
    blit.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    blit.dstOffsets[1] = {int32_t(s.extent.width), int32_t(s.extent.height), 1};
    const bool same = level.width == s.extent.width && level.height == s.extent.height;
    vkCmdBlitImage(cmd, image.image, VK_IMAGE_LAYOUT_GENERAL, s.images[index], VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                   &blit, same ? VK_FILTER_NEAREST : VK_FILTER_LINEAR);
    ib.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    ib.dstAccessMask = 0;
    ib.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    ib.newLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    vkCmdPipelineBarrier(cmd, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 0,
                         nullptr, 1, &ib);
    // The frame runs while the next is recorded; its image goes to the screen, once its batch
    // signals that it is done, before the next batch goes to the device.
    Submit(true);
    toShow = {&s, index};
    return true;
}

// Null comes with the reason in why: the context's own when there is no usable device, a general
// one when this renderer's objects cannot be made. The renderer joins the list of living ones as
// the last step, so ForgetWindowSurface does not meet one that is half made.
cVulkanRenderer* cVulkanRenderer::Create(std::string& deviceName, std::string& why)
{
    Context& c = Vk();
    if (!c.ok) {
        why = c.why;
        return nullptr;
    }
    auto* r = new cVulkanRenderer;
    r->m = new cImpl;
    if (!r->m->Init()) {
        delete r;
        why = "the Vulkan device refused its set-up";
        return nullptr;
    }
    deviceName = c.name;
    std::lock_guard<std::mutex> hold(gRenderersLock);
    Renderers().insert(r);
    return r;
}

// Leaves the list before anything is freed, so ForgetWindowSurface on another thread can no longer
// reach this renderer. The list's lock is let go before Destroy, which waits for the device. m is
// null when the renderer failed before it had one.
cVulkanRenderer::~cVulkanRenderer()
{
    {
        std::lock_guard<std::mutex> hold(gRenderersLock);
        Renderers().erase(this);
    }
    if (m) {
        m->Destroy();
        delete m;
    }
}

RendererStats cVulkanRenderer::Stats() const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    RendererStats stats = m->stats;
    stats.images = m->images.size();
    return stats;
}

uint32_t cVulkanRenderer::NewOcclusion()
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    const uint32_t id = m->nextOcclusion++;
    m->occlusions[id] = {};
    return id;
}

// Sets the count back to zero and opens the query. From here until EndOcclusion each recorded draw
// takes a slot of the pool, and its samples are added to this query when the batch is done.
void cVulkanRenderer::BeginOcclusion(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    m->occlusions[id] = {true, false, 0, 0};
}

// Records no command. Samples are counted draw by draw, so the end only notes the batch after
// which the sum is complete. Ending a query that is unknown or not open changes nothing.
void cVulkanRenderer::EndOcclusion(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    auto it = m->occlusions.find(id);
    if (it == m->occlusions.end() || !it->second.open)
        return;
    it->second.open = false;
    it->second.ended = true;
    it->second.endedIn = m->batch;
}

// There is no answer for a result that is not ready yet: the call waits until the batch is done,
// sending it first if need be. False means that the id is unknown or the query has not been ended.
// The entry is looked up again after the wait, when Collect has added the last samples.
bool cVulkanRenderer::OcclusionResult(uint32_t id, uint64_t& samples)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    auto it = m->occlusions.find(id);
    if (it == m->occlusions.end() || !it->second.ended)
        return false;
    // Answered once the batch holding its end is done.
    m->FinishUpTo(it->second.endedIn);
    samples = m->occlusions[id].samples;
    return true;
}

void cVulkanRenderer::ForgetOcclusion(uint32_t id)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    m->occlusions.erase(id);
}

// True means that the frame is dealt with, false that the present hook has to show it. The first
// present to a window makes its surface and asks whether the queue can present to it. If not, the
// entry stays with refused set, so the surface is not tried again at the next frame.
bool cVulkanRenderer::PresentTo(cSurface* backBuffer, void* window, bool vsync, cLevel* ramped)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    Context& c = m->c;
    const WindowSurfaceHook& hook = SurfaceHook();
    if (!c.swapchain || !window || !backBuffer || !hook.makeSurface)
        return false;
    auto [it, added] = m->swapChains.try_emplace(window);
    SwapChain& s = it->second;
    if (added) {
        uint64_t handle = 0;
        VkBool32 presents = VK_FALSE;
        if (hook.makeSurface(c.instance, window, hook.user, &handle) && handle) {
            s.surface = reinterpret_cast<VkSurfaceKHR>(handle);
            vkGetPhysicalDeviceSurfaceSupportKHR(c.physical, c.queueFamily, s.surface, &presents);
        }
        s.refused = !presents;
    }
    uint32_t layer = 0, mip = 0;
    cLevel* level = nullptr;
    Image* image = s.refused ? nullptr : m->SurfaceImage(backBuffer, layer, mip, level);
    if (!image || image->info.aspect != VK_IMAGE_ASPECT_COLOR_BIT)
        return false;
    if (ramped) {
        // The ramped level goes up into an image of the back buffer's format, kept while the
        // ramp stays, and is shown in the back buffer's place. The image reads the caller's
        // level only while it goes up.
        if (!s.ramped.image || s.ramped.width != ramped->width || s.ramped.height != ramped->height) {
            m->EndRendering();
            // The batch before may still read the old image, so it is retired and not freed. At
            // the first use the old one is empty, and an empty image in the list is freed without
            // any effect.
            m->retiredImages.push_back(s.ramped);
            s.ramped = {};
            if (!m->MakeImage(s.ramped, backBuffer->mDesc.Format, ramped->width, ramped->height, 1)) {
                s.ramped = {};
                return false;
            }
        }
        s.ramped.own = ramped;
        m->Upload(s.ramped, 0);
        s.ramped.own = nullptr;
        image = &s.ramped;
        layer = mip = 0;
        level = ramped;
    } else if (s.ramped.image) {
        m->EndRendering();
        m->retiredImages.push_back(s.ramped);
        s.ramped = {};
    }
    // Two tries: the first may find the chain out of date, which marks it stale, and the second
    // then makes a new one and shows through that. If this fails as well, the frame is left to the
    // present hook.
    for (int attempt = 0; attempt < 2; ++attempt) {
        VkSurfaceCapabilitiesKHR caps;
        if (vkGetPhysicalDeviceSurfaceCapabilitiesKHR(c.physical, s.surface, &caps) != VK_SUCCESS)
            return false;
        VkExtent2D extent = caps.currentExtent;
        // An extent of all ones means that the surface has no size of its own and takes the
        // chain's, so the back buffer's size is used, kept within the surface's limits.
        if (extent.width == ~0u)
            extent = {std::clamp(level->width, caps.minImageExtent.width, caps.maxImageExtent.width),
                      std::clamp(level->height, caps.minImageExtent.height, caps.maxImageExtent.height)};
        if (extent.width == 0 || extent.height == 0)
            return true; // a minimised window shows nothing
        if (!s.chain || s.stale || s.vsync != vsync || extent.width != s.extent.width ||
            extent.height != s.extent.height) {
            if (!m->MakeSwapChain(s, caps, extent, vsync)) {
                s.refused = true;
                return false;
            }
        }
        bool failed = false;
        if (m->ShowThrough(s, *image, layer, mip, *level, failed))
            return !failed;
        if (failed)
            return false;
        s.stale = true;
    }
    return false;
}

void cVulkanRenderer::KeepDriverThreads()
{
    KeepDriverThreadsToOurProcessors();
}

void cVulkanRenderer::Finish()
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    m->Flush();
}

// Sends the recorded work without waiting for it, so the device runs it while the next frame is
// recorded. The call can still block for the batch before, because Submit waits for that one.
void cVulkanRenderer::EndFrame()
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    m->Submit(false);
}

// The number to give to FinishUpTo later. It names the batch being recorded when that has
// commands, else the last one sent: with batch at 6 and nothing recorded it is 5.
uint64_t cVulkanRenderer::WorkMark() const
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    return m->recording ? m->batch : m->batch - 1;
}

void cVulkanRenderer::FinishUpTo(uint64_t mark)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    m->FinishUpTo(mark);
}

// Drops everything kept for an object that is going. Recorded or running commands may still name
// its image and buffer, so these move to the retired lists and are freed with their batch. It must
// happen before the object's address is used again, since the maps know objects by address alone.
void cVulkanRenderer::Forget(cObjectBase* object)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    if (auto it = m->images.find(object); it != m->images.end()) {
        m->EndRendering();
        // Zeroed so that no later pass is taken for a continuation of one on views that go with
        // this image.
        std::memset(m->renderingViews, 0, sizeof m->renderingViews);
        m->retiredImages.push_back(it->second);
        m->images.erase(it);
    }
    if (auto it = m->buffers.find(object); it != m->buffers.end()) {
        m->retiredBuffers.push_back(it->second);
        m->buffers.erase(it);
    }
    // The map is ordered by shader and then by variant, so the search with variant 0 lands on the
    // first module of this shader and the loop takes each of them until another shader begins.
    for (auto it = m->modules.lower_bound({object, 0}); it != m->modules.end() && it->first.first == object;) {
        // Pipelines made with the module keep working without it.
        vkDestroyShaderModule(m->c.device, it->second.module, nullptr);
        it = m->modules.erase(it);
    }
}

// Copies on the device when that gives the same result as a copy of bytes: one format, plain
// colour without blocks, and either equal sizes or an exact halving such as 200 x 100 to 100 x 50.
// In the other cases false comes back before anything is recorded, so the caller can copy in
// another way.
bool cVulkanRenderer::CopySurface(cSurface* from, const RECT& a, cSurface* to, const RECT& b)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    const FormatInfo info = InfoOf(from->mDesc.Format);
    if (from->mDesc.Format != to->mDesc.Format || info.format == VK_FORMAT_UNDEFINED ||
        info.aspect != VK_IMAGE_ASPECT_COLOR_BIT || info.block || !info.cpuLayoutMatches)
        return false;
    const int32_t sw = a.right - a.left, sh = a.bottom - a.top, dw = b.right - b.left, dh = b.bottom - b.top;
    const bool halved = sw == 2 * dw && sh == 2 * dh;
    if (!halved && (sw != dw || sh != dh))
        return false;
    if (halved) {
        // Both images share the format, so the source's features, kept when its image was
        // made, stand for the pair; the device is asked only before that image exists.
        const auto made = m->images.find(from->mContainer ? from->mContainer : static_cast<cObjectBase*>(from));
        VkFormatFeatureFlags features = 0;
        if (made != m->images.end())
            features = made->second.features;
        else {
            VkFormatProperties properties{};
            vkGetPhysicalDeviceFormatProperties(m->c.physical, info.format, &properties);
            features = properties.optimalTilingFeatures;
        }
        const VkFormatFeatureFlags blits = VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT;
        if ((features & blits) != blits)
            return false;
    }
    // Bytes the CPU wrote go up first: the source's to be copied, the destination's to stay
    // around the rectangle.
    uint32_t fromLayer = 0, fromMip = 0, toLayer = 0, toMip = 0;
    cLevel* fromLevel = nullptr;
    cLevel* toLevel = nullptr;
    Image* source = m->SurfaceImage(from, fromLayer, fromMip, fromLevel);
    Image* destination = source ? m->SurfaceImage(to, toLayer, toMip, toLevel) : nullptr;
    if (!source || !destination)
        return false;
    m->EndRendering();
    m->Barrier();
    if (halved) {
        // The nearest texel to each destination centre over the source less its last row and
        // column lies strictly inside texel 2x (x + 0.5 times 2 - 1/w): the top left one of the
        // pixel's footprint, as the copy on the CPU takes it.
        VkImageBlit blit{};
        blit.srcSubresource = {source->info.aspect, fromMip, fromLayer, 1};
        blit.srcOffsets[0] = {a.left, a.top, 0};
        // Halving 8 columns to 4 stretches 7 source columns over 4: the centres 0.5, 1.5, 2.5 and
        // 3.5 times 1.75 give 0.875, 2.625, 4.375 and 6.125, which are texels 0, 2, 4 and 6. With
        // all 8 columns the centres would fall on 1, 3, 5 and 7, the border between two texels.
        blit.srcOffsets[1] = {a.right - 1, a.bottom - 1, 1};
        blit.dstSubresource = {destination->info.aspect, toMip, toLayer, 1};
        blit.dstOffsets[0] = {b.left, b.top, 0};
        blit.dstOffsets[1] = {b.right, b.bottom, 1};
        vkCmdBlitImage(m->Commands(), source->image, VK_IMAGE_LAYOUT_GENERAL, destination->image,
                       VK_IMAGE_LAYOUT_GENERAL, 1, &blit, VK_FILTER_NEAREST);
    } else {
        VkImageCopy copy{};
        copy.srcSubresource = {source->info.aspect, fromMip, fromLayer, 1};
        copy.srcOffset = {a.left, a.top, 0};
        copy.dstSubresource = {destination->info.aspect, toMip, toLayer, 1};
        copy.dstOffset = {b.left, b.top, 0};
        copy.extent = {uint32_t(a.right - a.left), uint32_t(a.bottom - a.top), 1};
        vkCmdCopyImage(m->Commands(), source->image, VK_IMAGE_LAYOUT_GENERAL, destination->image,
                       VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
    }
    m->Barrier();
    // The CPU's bytes of this level are now behind the device's, so Download will fetch them when
    // they are asked for.
    toLevel->gpuNewer = true;
    if (destination->generateMips && toMip == 0)
        destination->mipsStale = true;
    ++destination->depthWrites;
    return true;
}

// Brings one level back into CPU memory when the device's copy is newer, and waits until that is
// done. An object without an image, or a level the device has not changed, returns at once. The
// bytes come back packed and are spread out again over the level's own pitch and slice.
void cVulkanRenderer::Download(cObjectBase* owner, size_t index)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    auto it = m->images.find(owner);
    if (it == m->images.end())
        return;
    Image& image = it->second;
    cLevel& level = image.Level(index);
    if (!level.gpuNewer)
        return;
    // Cleared before the test of the layout, so a depth level, whose bytes are not brought back,
    // is not asked for again until it is drawn into once more.
    level.gpuNewer = false;
    if (!image.info.cpuLayoutMatches)
        return;
    const uint32_t layer = uint32_t(index / image.cpuMips), mip = uint32_t(index % image.cpuMips);
    const uint32_t rowBytes = image.info.block ? ((level.width + 3) / 4) * image.info.texelBytes
                                               : level.width * image.info.texelBytes;
    const uint32_t rows = image.info.block ? (level.height + 3) / 4 : level.height;
    const uint64_t bytes = uint64_t(rowBytes) * rows * level.depth;
    m->EndRendering();
    m->Barrier();
    uint64_t offset = 0;
    const uint8_t* from = m->Ring(bytes, offset);
    VkBuffer target = m->ring.buffer; // after Ring: a full ring is finished and the other one taken
    Buffer staging; // a level larger than the ring comes back through a buffer of its own
    if (!from) {
        if (!m->MakeBuffer(staging, bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT))
            return;
        target = staging.buffer;
        from = static_cast<const uint8_t*>(staging.mapped);
    }
    VkBufferImageCopy copy{};
    copy.bufferOffset = offset;
    copy.imageSubresource = {image.info.aspect, mip, layer, 1};
    copy.imageExtent = {level.width, level.height, level.depth};
    vkCmdCopyImageToBuffer(m->Commands(), image.image, VK_IMAGE_LAYOUT_GENERAL, target, 1, &copy);
    m->Barrier();
    m->Flush(); // the ring's bytes stay until the next batch writes them
    // Flush has exchanged the two sets, so ring names the other buffer by now. from was taken
    // before and still points at the mapped bytes the device has just written.
    for (uint32_t z = 0; z < level.depth; ++z)
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(level.bytes.data() + size_t(z) * level.slice + size_t(y) * level.pitch,
                        from + (uint64_t(z) * rows + y) * rowBytes, rowBytes);
    // Does nothing when the ring was large enough, since staging is then empty.
    m->Free(staging);
}

// Cuts each rectangle to the viewport and to the area of the targets, then clears what is left
// either as the pass opens or by a command inside it. A clear with nothing left to do succeeds.
// Depth and stencil requests are passed over when the targets have no such part, and the colour is
// still cleared.
HRESULT cVulkanRenderer::Clear(cDevice& device, uint32_t count, const D3DRECT* rects, uint32_t flags,
                               D3DCOLOR colour, float z, uint32_t stencil)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    VkFormat formats[4];
    uint32_t colourCount = 0;
    VkFormat depthFormat = VK_FORMAT_UNDEFINED;
    // record is false, so that a new pass stays waiting and the clear below can still become its
    // load operation.
    if (!m->BeginRendering(device, formats, colourCount, depthFormat, false))
        return D3DERR_INVALIDCALL;
    const D3DVIEWPORT9& v = device.mMirror.viewport;
    std::vector<VkClearRect> areas;
    auto add = [&](int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
        x0 = std::max<int64_t>(x0, v.X);
        y0 = std::max<int64_t>(y0, v.Y);
        x1 = std::min<int64_t>({x1, int64_t(v.X) + v.Width, int64_t(m->renderingExtent.width)});
        y1 = std::min<int64_t>({y1, int64_t(v.Y) + v.Height, int64_t(m->renderingExtent.height)});
        if (x1 > x0 && y1 > y0)
            areas.push_back({{{int32_t(x0), int32_t(y0)}, {uint32_t(x1 - x0), uint32_t(y1 - y0)}}, 0, 1});
    };
    // With a 640 x 480 viewport at 0, 0 a rectangle from -10 to 700 across becomes 0 to 640. The
    // sums are made in 64 bits, so a viewport near the upper end of its range does not wrap.
    if (count && rects)
        for (uint32_t i = 0; i < count; ++i)
            add(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    else
        add(v.X, v.Y, int64_t(v.X) + v.Width, int64_t(v.Y) + v.Height);
    if (areas.empty())
        return D3D_OK;
    std::vector<VkClearAttachment> clears;
    if (flags & D3DCLEAR_TARGET) {
        VkClearValue value{};
        value.color.float32[0] = float((colour >> 16) & 0xFF) / 255.0f;
        value.color.float32[1] = float((colour >> 8) & 0xFF) / 255.0f;
        value.color.float32[2] = float(colour & 0xFF) / 255.0f;
        value.color.float32[3] = float(colour >> 24) / 255.0f;
        // Each target that is bound gets the same colour; a gap between targets has no format and
        // is left out.
        for (uint32_t i = 0; i < colourCount; ++i)
            if (formats[i] != VK_FORMAT_UNDEFINED)
                clears.push_back({VK_IMAGE_ASPECT_COLOR_BIT, i, value});
    }
    VkImageAspectFlags aspects = 0;
    if ((flags & D3DCLEAR_ZBUFFER) && depthFormat)
        aspects |= VK_IMAGE_ASPECT_DEPTH_BIT;
    if ((flags & D3DCLEAR_STENCIL) && depthFormat && depthFormat != VK_FORMAT_D16_UNORM)
        aspects |= VK_IMAGE_ASPECT_STENCIL_BIT;
    if (aspects) {
        VkClearValue value{};
        // Vulkan takes clear depths from 0 to 1 here, and the stencil has eight bits, so both
        // values are brought into range first.
        value.depthStencil = {std::clamp(z, 0.0f, 1.0f), stencil & 0xFF};
        clears.push_back({aspects, 0, value});
        if (Image* target = m->DepthTargetOf(device.mMirror))
            ++target->depthWrites;
    }
    if (clears.empty())
        return D3D_OK;
    // The whole area of a pass not yet recorded: the pass opens with its attachments cleared.
    const VkRect2D whole{{0, 0}, m->renderingExtent};
    // While the pass is still waiting nothing has been drawn in it, so clearing as it opens gives
    // the same picture. A second clear of the whole area simply replaces the values of the first,
    // and one of depth alone leaves an earlier colour clear standing.
    if (m->passWaiting && areas.size() == 1 && std::memcmp(&areas[0].rect, &whole, sizeof whole) == 0) {
        cImpl::Pass& pass = m->pass;
        for (const VkClearAttachment& a : clears) {
            if (a.aspectMask & VK_IMAGE_ASPECT_COLOR_BIT) {
                pass.colour[a.colorAttachment].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
                pass.colour[a.colorAttachment].clearValue = a.clearValue;
            }
            if (a.aspectMask & VK_IMAGE_ASPECT_DEPTH_BIT) {
                pass.depth.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
                pass.depth.clearValue = a.clearValue;
            }
            if (a.aspectMask & VK_IMAGE_ASPECT_STENCIL_BIT) {
                pass.stencil.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
                pass.stencil.clearValue = a.clearValue;
            }
        }
        pass.clears = true;
        return D3D_OK;
    }
    // vkCmdClearAttachments works only inside rendering, so a waiting pass is recorded now; clears
    // already kept as its load operations land before this one.
    m->OpenPass();
    vkCmdClearAttachments(m->commands, uint32_t(clears.size()), clears.data(), uint32_t(areas.size()), areas.data());
    return D3D_OK;
}

// Whatever may end the pass or send the batch (making images, uploading textures and targets,
// taking ring space) happens before the first command of the draw itself, because afterwards
// nothing may come between. Then only what differs from the draw before is bound, and the draw is
// recorded. A draw that cannot be made reports why and returns an error without drawing.
HRESULT cVulkanRenderer::Draw(cDevice& device, D3DPRIMITIVETYPE type, uint32_t first, uint32_t count,
                              int32_t baseVertex, uint32_t instances, bool indexed)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    const DeviceMirror& mirror = device.mMirror;
    auto refuse = [](const std::string& why) {
        ReportFault(why);
        return D3DERR_INVALIDCALL;
    };
    // A draw inside open occlusion queries counts into a slot of its own; with the slots used
    // up the batch goes to the device and the next one counts in the other pool.
    std::vector<uint32_t> open;
    for (const auto& [id, q] : m->occlusions)
        if (q.open)
            open.push_back(id);
    if (!open.empty() && m->slotQueries.size() == cImpl::kQuerySlots)
        m->Submit(false);
    auto* vsObject = dynamic_cast<cVertexShader*>(mirror.vertexShader);
    auto* psObject = dynamic_cast<cPixelShader*>(mirror.pixelShader);
    auto* declaration = dynamic_cast<cVertexDeclaration*>(mirror.declaration);
    const uint32_t* states = mirror.renderStates;
    // Function 8 lets everything pass, so it is treated like a test that is switched off and
    // shares the shader without one. Greater (5) against a reference of 128 gives 0x580.
    const uint32_t alphaTest = states[D3DRS_ALPHATESTENABLE] && states[D3DRS_ALPHAFUNC] != 8
                                   ? (states[D3DRS_ALPHAFUNC] & 0xFF) << 8 | (states[D3DRS_ALPHAREF] & 0xFF)
                                   : 0;
    // Without shaders the fixed-function stages are generated HLSL, compiled the same way.
    int kinds[8] = {};
    int stages = 0;
    // Counts the stages up to the first disabled one and notes the kind of each texture, so that
    // the samplers declared in the generated shader fit the textures bound. A stage without a
    // texture counts as 2-D.
    if (!psObject)
        for (; stages < 8 && mirror.stageStates[stages][D3DTSS_COLOROP] != 1; ++stages) {
            const IDirect3DBaseTexture9* t = mirror.textures[stages];
            kinds[stages] = dynamic_cast<const cCubeTexture*>(t) ? 1 : dynamic_cast<const cVolumeTexture*>(t) ? 2 : 0;
        }
    // Both pointers lead into maps that keep their elements in place, so finding or making ps does
    // not spoil vs.
    ShaderModule* vs = vsObject ? m->ModuleOf(vsObject, vsObject->mTokens)
                                : m->Generated(FixedVertexText(declaration, mirror), true, 0);
    ShaderModule* ps = psObject ? m->ModuleOf(psObject, psObject->mTokens, alphaTest)
                                : m->Generated(FixedPixelText(mirror, kinds, stages), false, alphaTest);
    if (!vs || !ps)
        return refuse(vsObject && psObject ? "draw with shader code the device cannot read"
                                           : "draw with fixed-function state the device cannot make shaders of");

    PipelineKey key;
    std::memset(&key, 0, sizeof key);
    key.vs = uint64_t(reinterpret_cast<uintptr_t>(vs->module));
    key.ps = uint64_t(reinterpret_cast<uintptr_t>(ps->module));
    key.topology = Topology(type);
    // Vertex inputs by their semantics.
    bool streamUsed[kMirrorStreams] = {};
    for (const ShaderRegister& r : vs->record.registers) {
        if (r.set != eRegisterSet::kInput)
            continue;
        // For a vertex input the record's count holds the usage in its low byte and the usage
        // index above it: 0x0105 is texture coordinate set 1.
        const uint32_t usage = r.count & 0xFF, usageIndex = r.count >> 8;
        const D3DVERTEXELEMENT9* element = nullptr;
        for (const D3DVERTEXELEMENT9& e : declaration->mElements)
            if (e.Stream < kMirrorStreams && e.Usage == usage && e.UsageIndex == usageIndex)
                element = &e;
        if (!element)
            return refuse("draw without the vertex input " + r.name + " in its declaration");
        if (key.attributeCount == 16)
            return refuse("draw with more than 16 vertex inputs");
        const bool integer = r.kind == eRegisterKind::kIntegerInput;
        const VkFormat format = integer ? IntegerAttributeFormat(element->Type) : AttributeFormat(element->Type);
        if (integer && format == VK_FORMAT_UNDEFINED)
            return refuse("draw with the integer vertex input " + r.name + " over data of no whole numbers");
        key.attributes[key.attributeCount++] = {r.index, element->Stream, uint32_t(format), element->Offset};
        streamUsed[element->Stream] = true;
    }
    for (uint32_t s = 0; s < kMirrorStreams; ++s)
        if (streamUsed[s]) {
            const StreamMirror& stream = mirror.streams[s];
            const bool instance = instances && (stream.frequency & D3DSTREAMSOURCE_INSTANCEDATA);
            // The low 30 bits of the frequency tell how many instances share one element. A stream
            // without the instance flag gets 0, as does each stream in a draw without instances,
            // and is stepped per vertex.
            const uint32_t divisor = instance ? stream.frequency & 0x3FFFFFFFu : 0;
            if (divisor > 1 && !m->c.divisor)
                return refuse("draw with instance data shared by several instances");
            key.bindings[key.bindingCount++] = {s, stream.stride, divisor};
        }
    VkFormat formats[4];
    uint32_t colourCount = 0;
    VkFormat depthFormat = VK_FORMAT_UNDEFINED;
    // Textures the shaders read come up to date before rendering opens.
    struct Bound
    {
        uint32_t binding;
        VkImageView view;
        VkSampler sampler;
    };
    Bound bound[cImpl::kBindings];
    uint32_t boundCount = 0;
    // Looked up before the loop, so that a texture can be recognised as the current depth target
    // by its address.
    Image* const depthTarget = m->DepthTargetOf(mirror);
    for (const ShaderModule* module : {vs, ps}) {
        const bool vertex = module == vs;
        for (const ShaderRegister& r : module->record.registers) {
            if (r.set != eRegisterSet::kSampler)
                continue;
            // The mirror keeps the vertex samplers after the 16 pixel ones, so vertex sampler 1 is
            // stage 17. The binding further down is counted separately and gives 19 for it.
            const uint32_t stage = vertex ? 16 + r.index : r.index;
            if (stage >= kMirrorStages)
                continue;
            const int kind = r.kind == eRegisterKind::kSamplerCube ? 1 : r.kind == eRegisterKind::kSampler3D ? 2 : 0;
            // A sampler with no texture set reads the blank image of its kind. The kind matters,
            // since a shader that reads a cube must be given a cube view.
            Image* image = &m->blank[kind];
            if (cObjectBase* texture = Base(mirror.textures[stage])) {
                image = m->ImageOf(texture);
                if (!image)
                    return refuse("draw with a texture of a format the device cannot hold");
                const int has = image->viewType == VK_IMAGE_VIEW_TYPE_CUBE ? 1
                                : image->viewType == VK_IMAGE_VIEW_TYPE_3D ? 2
                                                                           : 0;
                if (has != kind)
                    return refuse("draw with a texture of another kind than its sampler reads");
                // The order is needed: an upload of the first level makes the generated ones
                // stale, so they are made after it, and the depth copy is taken last from what is
                // then there. Each of the three may end an open pass.
                m->UploadAll(*image);
                if (image->mipsStale)
                    m->GenerateMips(*image);
                // The depth target read as a texture (the scene's depth under its lights): its copy.
                if (image == depthTarget) {
                    image = m->DepthCopyOf(*image);
                    if (!image)
                        return refuse("draw reading the depth target, of which the device cannot make a copy");
                }
            }
            if (!image->sampled)
                return refuse("draw with a texture the device cannot sample");
            const uint32_t binding = (vertex ? kVertexSamplerBinding : kPixelSamplerBinding) + r.index;
            if (binding >= cImpl::kBindings || boundCount == cImpl::kBindings)
                continue;
            bound[boundCount++] = {binding,
                                   m->SampledView(*image, mirror.samplerStates[stage][D3DSAMP_SRGBTEXTURE] != 0),
                                   m->SamplerFor(mirror.samplerStates[stage])};
        }
    }
    // Buffers.
    VkBuffer vertexBuffers[kMirrorStreams] = {};
    VkDeviceSize vertexOffsets[kMirrorStreams] = {};
    // vertexBuffers follows the order of key.bindings, while the binding number itself is the
    // stream's; the binding loop below turns the one into the other.
    for (uint32_t i = 0; i < key.bindingCount; ++i) {
        const uint32_t s = key.bindings[i].binding;
        auto* vb = dynamic_cast<cVertexBuffer*>(mirror.streams[s].buffer);
        Buffer* b = m->BufferOf(vb, vb->mBytes, vb->mDirty, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT);
        if (!b)
            return D3DERR_OUTOFVIDEOMEMORY;
        vertexBuffers[i] = b->buffer;
        vertexOffsets[i] = mirror.streams[s].offset;
    }
    Buffer* indexBuffer = nullptr;
    auto* ib = dynamic_cast<cIndexBuffer*>(mirror.indices);
    if (indexed) {
        indexBuffer = m->BufferOf(ib, ib->mBytes, ib->mDirty, VK_BUFFER_USAGE_INDEX_BUFFER_BIT);
        if (!indexBuffer)
            return D3DERR_OUTOFVIDEOMEMORY;
    }
    // Constants: each stage's registers as far as its code reads them.
    VkDescriptorBufferInfo uniforms[2]{};
    uint32_t slotsOf[2];
    // A shader that reads c0 to c9 gets 10 slots, or 160 bytes. One with an integer or boolean
    // register gets the whole 288, because those lie behind the 256 float registers. At least one
    // slot is kept, since Vulkan has no empty buffer binding.
    for (int stage = 0; stage < 2; ++stage) {
        uint32_t floats = 1;
        bool others = false;
        for (const ShaderRegister& r : (stage == 0 ? vs : ps)->record.registers) {
            if (r.set == eRegisterSet::kFloat4)
                floats = std::max(floats, r.index + r.count);
            others |= r.set == eRegisterSet::kInt4 || r.set == eRegisterSet::kBool;
        }
        slotsOf[stage] = others ? kUniformSlots : floats;
    }
    // Each stage's block is made in the scratch first; one the same as the block the draw
    // before read (still in the ring: the same batch) is read again where it is.
    uint8_t* scratch[2] = {m->uniformScratch, m->uniformScratch + kUniformSlots * 16};
    for (int stage = 0; stage < 2; ++stage) {
        const uint32_t slots = slotsOf[stage];
        const bool others = slots == kUniformSlots; // integer or boolean registers too
        uint8_t* to = scratch[stage];
        const float(*constants)[4] = stage == 0 ? mirror.vertexConstants : mirror.pixelConstants;
        const uint32_t fileSize = stage == 0 ? kVertexConstants : kPixelConstants;
        std::memset(to, 0, size_t(slots) * 16);
        // The register file may be smaller than the number of slots, so the copy is cut to it and
        // the rest stays zero from the memset.
        std::memcpy(to, constants, size_t(std::min(slots, fileSize)) * 16);
        if (stage == 0 && !vsObject) {
            float fixed[kFixedRegisters][4];
            FixedVertexConstants(mirror, fixed);
            std::memcpy(to, fixed, size_t(std::min(slots, kFixedRegisters)) * 16);
        }
        // The texture factor goes to c0 and the fog colour to c1, as FixedPixelText declares them.
        // Each is written only when the block reaches that far, so nothing is written that would
        // not be copied to the ring.
        if (stage == 1 && !psObject) {
            for (const uint32_t state : {uint32_t(D3DRS_TEXTUREFACTOR), uint32_t(D3DRS_FOGCOLOR)}) {
                const uint32_t f = states[state];
                const float colour[4] = {float((f >> 16) & 0xFF) / 255.0f, float((f >> 8) & 0xFF) / 255.0f,
                                         float(f & 0xFF) / 255.0f, float(f >> 24) / 255.0f};
                if (slots > (state == D3DRS_TEXTUREFACTOR ? 0u : 1u))
                    std::memcpy(to + (state == D3DRS_TEXTUREFACTOR ? 0 : 16), colour, 16);
            }
        }
        if (others) {
            const int32_t(*ints)[4] = stage == 0 ? mirror.vertexIntegers : mirror.pixelIntegers;
            const BOOL* bools = stage == 0 ? mirror.vertexBooleans : mirror.pixelBooleans;
            std::memcpy(to + kIntegerSlotBase * 16, ints, kIntegerConstants * 16);
            for (uint32_t i = 0; i < kBooleanConstants; ++i) {
                // A boolean takes a slot of 16 bytes of which the first word is set to 0 or 1; any
                // other true value is brought to 1.
                const uint32_t b = bools[i] ? 1 : 0;
                std::memcpy(to + (kBooleanSlotBase + i) * 16, &b, 4);
            }
        }
    }
    // The blocks go to the ring once rendering is open for the draw: the targets' bytes going up
    // as it opens may fill the ring and finish the batch, and the ring starts again at zero.
    // Placing them may fill it too, when rendering opens again in the next batch and they are
    // placed anew (a block is read again only within the batch that holds it).
    bool again[2] = {};
    const uint64_t align = std::max<uint64_t>(256, m->c.limits.minUniformBufferOffsetAlignment);
    auto place = [&] {
        // With 20 and 10 slots and an alignment of 256 the first block's 320 bytes round up to
        // 512. The second block starts there, and 512 + 160 = 672 bytes are taken from the ring at
        // once. A block that is read again where it lies takes none.
        const uint64_t firstBytes = again[0] ? 0 : (uint64_t(slotsOf[0]) * 16 + align - 1) / align * align;
        const uint64_t bytes = firstBytes + (again[1] ? 0 : uint64_t(slotsOf[1]) * 16);
        // Both blocks are unchanged, so the draw points at those of the draw before and the ring
        // is left alone.
        if (bytes == 0) {
            for (int stage = 0; stage < 2; ++stage)
                uniforms[stage] = m->recorded.uniforms[stage];
            return true;
        }
        const uint64_t batch = m->batch;
        uint64_t offset = 0;
        uint8_t* at = m->Ring(bytes, offset);
        if (!at)
            return false;
        if (m->batch != batch)
            return false; // the ring was full: the batch rendering was opened in is done
        for (int stage = 0; stage < 2; ++stage) {
            if (again[stage]) {
                uniforms[stage] = m->recorded.uniforms[stage];
                continue;
            }
            const uint64_t within = stage == 0 ? 0 : firstBytes;
            std::memcpy(at + within, scratch[stage], size_t(slotsOf[stage]) * 16);
            uniforms[stage] = {m->ring.buffer, offset + within, uint64_t(slotsOf[stage]) * 16};
        }
        return true;
    };
    // The second round begins in a new batch with an empty ring, so one that was merely full is
    // overcome. When placing fails there too, the draw is given up.
    for (int attempt = 0;; ++attempt) {
        if (!m->BeginRendering(device, formats, colourCount, depthFormat))
            return refuse("draw without a render target the device can draw into");
        for (int stage = 0; stage < 2; ++stage) {
            const VkDescriptorBufferInfo& last = m->recorded.uniforms[stage];
            // Reading a block again needs the same ring, the same length and the same bytes. In a
            // new batch recorded is empty, and its null buffer matches no ring, so an old block is
            // not taken by mistake.
            again[stage] = last.buffer == m->ring.buffer && last.range == uint64_t(slotsOf[stage]) * 16 &&
                           std::memcmp(static_cast<const uint8_t*>(m->ring.mapped) + last.offset, scratch[stage],
                                       size_t(last.range)) == 0;
        }
        if (place())
            break;
        if (attempt == 1)
            return D3DERR_OUTOFVIDEOMEMORY;
    }
    key.colourCount = colourCount;
    for (uint32_t i = 0; i < 4; ++i)
        key.colourFormats[i] = uint32_t(formats[i]);
    key.depthFormat = uint32_t(depthFormat);
    const uint32_t* rs = mirror.renderStates;
    key.cull = rs[D3DRS_CULLMODE];
    key.fill = rs[D3DRS_FILLMODE];
    key.zenable = rs[D3DRS_ZENABLE] != 0;
    key.zwrite = rs[D3DRS_ZWRITEENABLE] != 0;
    key.zfunc = rs[D3DRS_ZFUNC];
    key.stencil = rs[D3DRS_STENCILENABLE] != 0;
    if (key.stencil) {
        key.stencilFunc = rs[D3DRS_STENCILFUNC];
        key.stencilFail = rs[D3DRS_STENCILFAIL];
        key.stencilZFail = rs[D3DRS_STENCILZFAIL];
        key.stencilPass = rs[D3DRS_STENCILPASS];
        key.twoSided = rs[D3DRS_TWOSIDEDSTENCILMODE] != 0;
        if (key.twoSided) {
            key.ccwFunc = rs[D3DRS_CCW_STENCILFUNC];
            key.ccwFail = rs[D3DRS_CCW_STENCILFAIL];
            key.ccwZFail = rs[D3DRS_CCW_STENCILZFAIL];
            key.ccwPass = rs[D3DRS_CCW_STENCILPASS];
        }
    }
    key.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    if (key.blend) {
        key.srcBlend = rs[D3DRS_SRCBLEND];
        key.dstBlend = rs[D3DRS_DESTBLEND];
        key.blendOp = rs[D3DRS_BLENDOP];
        key.separateAlpha = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        if (key.separateAlpha) {
            key.srcAlpha = rs[D3DRS_SRCBLENDALPHA];
            key.dstAlpha = rs[D3DRS_DESTBLENDALPHA];
            key.alphaOp = rs[D3DRS_BLENDOPALPHA];
        }
    }
    key.writeMasks[0] = rs[D3DRS_COLORWRITEENABLE];
    key.writeMasks[1] = rs[D3DRS_COLORWRITEENABLE1];
    key.writeMasks[2] = rs[D3DRS_COLORWRITEENABLE2];
    key.writeMasks[3] = rs[D3DRS_COLORWRITEENABLE3];
    key.depthBias = rs[D3DRS_DEPTHBIAS];
    key.slopeBias = rs[D3DRS_SLOPESCALEDEPTHBIAS];

    VkPipeline pipeline = m->PipelineFor(key, *vs, *ps);
    if (!pipeline)
        return refuse("draw whose state the device cannot make a pipeline of");
    // Read only here: nothing from this point on sends the batch, so this stays the buffer in
    // which the pass was opened.
    VkCommandBuffer cmd = m->commands;
    cImpl::Recorded& recorded = m->recorded;
    if (recorded.pipeline != pipeline) {
        vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
        recorded.pipeline = pipeline;
    }
    // Direct3D's pixel centres sit on whole coordinates and its y goes up: the viewport moves
    // half a pixel and turns over.
    const D3DVIEWPORT9& v = mirror.viewport;
    // A 640 x 480 viewport at 0, 0 becomes x 0.5, y 480.5, width 640 and height -480. The top of
    // clip space, y = 1, then lands on 480.5 - 480 = 0.5, the centre of the first row.
    VkViewport viewport{float(v.X) + 0.5f, float(v.Y + v.Height) + 0.5f, float(v.Width), -float(v.Height),
                        v.MinZ, v.MaxZ};
    // The viewport may reach past the targets, but drawing must stay inside the area the pass was
    // opened with. For an X of 700 on a target 640 wide, sx is 640 and the width 0, so nothing is
    // drawn and the subtraction does not go below zero.
    const int32_t sx = int32_t(std::min(v.X, m->renderingExtent.width)),
                  sy = int32_t(std::min(v.Y, m->renderingExtent.height));
    VkRect2D scissor{{sx, sy},
                     {std::min(v.Width, m->renderingExtent.width - uint32_t(sx)),
                      std::min(v.Height, m->renderingExtent.height - uint32_t(sy))}};
    const uint32_t stencilReference = rs[D3DRS_STENCILREF] & 0xFF, stencilCompare = rs[D3DRS_STENCILMASK] & 0xFF,
                   stencilWrite = rs[D3DRS_STENCILWRITEMASK] & 0xFF;
    const uint32_t f = rs[D3DRS_BLENDFACTOR];
    const float constants[4] = {float((f >> 16) & 0xFF) / 255.0f, float((f >> 8) & 0xFF) / 255.0f,
                                float(f & 0xFF) / 255.0f, float(f >> 24) / 255.0f};
    // In a new command buffer the values in recorded are plain zeros and not what the device has,
    // so each dynamic state is set once without comparing.
    const bool unset = !recorded.dynamic;
    if (unset || std::memcmp(&recorded.viewport, &viewport, sizeof viewport) != 0) {
        vkCmdSetViewport(cmd, 0, 1, &viewport);
        recorded.viewport = viewport;
    }
    if (unset || std::memcmp(&recorded.scissor, &scissor, sizeof scissor) != 0) {
        vkCmdSetScissor(cmd, 0, 1, &scissor);
        recorded.scissor = scissor;
    }
    if (unset || recorded.stencilReference != stencilReference)
        vkCmdSetStencilReference(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, stencilReference);
    if (unset || recorded.stencilCompare != stencilCompare)
        vkCmdSetStencilCompareMask(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, stencilCompare);
    if (unset || recorded.stencilWrite != stencilWrite)
        vkCmdSetStencilWriteMask(cmd, VK_STENCIL_FACE_FRONT_AND_BACK, stencilWrite);
    if (unset || std::memcmp(recorded.blendConstants, constants, sizeof constants) != 0)
        vkCmdSetBlendConstants(cmd, constants);
    recorded.dynamic = true;
    recorded.stencilReference = stencilReference;
    recorded.stencilCompare = stencilCompare;
    recorded.stencilWrite = stencilWrite;
    std::memcpy(recorded.blendConstants, constants, sizeof constants);

    // Descriptors: only those that differ from what the buffer holds pushed (a pushed set
    // keeps the rest while every pipeline shares its layout).
    VkWriteDescriptorSet writes[cImpl::kBindings];
    VkDescriptorImageInfo imageInfos[cImpl::kBindings];
    uint32_t writeCount = 0;
    for (int stage = 0; stage < 2; ++stage) {
        VkDescriptorBufferInfo& last = recorded.uniforms[stage];
        if (last.buffer == uniforms[stage].buffer && last.offset == uniforms[stage].offset &&
            last.range == uniforms[stage].range)
            continue;
        last = uniforms[stage];
        VkWriteDescriptorSet& w = writes[writeCount++];
        w = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        w.dstBinding = stage == 0 ? kVertexUniformBinding : kPixelUniformBinding;
        w.descriptorCount = 1;
        w.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
        w.pBufferInfo = &uniforms[stage];
    }
    for (uint32_t i = 0; i < boundCount; ++i) {
        VkDescriptorImageInfo& last = recorded.images[bound[i].binding];
        if (last.sampler == bound[i].sampler && last.imageView == bound[i].view)
            continue;
        last = {bound[i].sampler, bound[i].view, VK_IMAGE_LAYOUT_GENERAL};
        // The write holds a pointer into imageInfos, so the array has a place for each binding and
        // lives until the push below.
        imageInfos[i] = last;
        VkWriteDescriptorSet& w = writes[writeCount++];
        w = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
        w.dstBinding = bound[i].binding;
        w.descriptorCount = 1;
        w.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
        w.pImageInfo = &imageInfos[i];
    }
    if (writeCount)
        m->c.pushDescriptors(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, m->layout, 0, writeCount, writes);
    // Bindings are numbered by stream.
    for (uint32_t i = 0; i < key.bindingCount; ++i) {
        const uint32_t binding = key.bindings[i].binding;
        if (recorded.vertexBuffers[binding] == vertexBuffers[i] && recorded.vertexOffsets[binding] == vertexOffsets[i])
            continue;
        vkCmdBindVertexBuffers(cmd, binding, 1, &vertexBuffers[i], &vertexOffsets[i]);
        recorded.vertexBuffers[binding] = vertexBuffers[i];
        recorded.vertexOffsets[binding] = vertexOffsets[i];
    }
    // No instance count means an ordinary draw, which Vulkan counts as one instance; 0 would draw
    // nothing.
    const uint32_t drawInstances = instances ? instances : 1;
    // Taken this late because a batch sent on the way here would have begun a new list of slots.
    const uint32_t slot = uint32_t(m->slotQueries.size());
    if (!open.empty()) {
        m->slotQueries.push_back(open);
        // Without the precise feature the device has to tell only zero from more than zero, so the
        // sum then says whether anything was seen and not how much.
        vkCmdBeginQuery(cmd, m->queries, slot, m->c.precise ? VK_QUERY_CONTROL_PRECISE_BIT : 0);
    }
    if (indexed) {
        const VkIndexType type = ib->mDesc.Format == D3DFMT_INDEX16 ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32;
        if (recorded.indexBuffer != indexBuffer->buffer || recorded.indexType != type) {
            vkCmdBindIndexBuffer(cmd, indexBuffer->buffer, 0, type);
            recorded.indexBuffer = indexBuffer->buffer;
            recorded.indexType = type;
        }
        vkCmdDrawIndexed(cmd, count, drawInstances, first, baseVertex, 0);
    } else
        vkCmdDraw(cmd, count, drawInstances, first, 0);
    if (!open.empty())
        vkCmdEndQuery(cmd, m->queries, slot);
    // A draw that may write the depth target's depth or stencil makes its copy old.
    if (depthTarget && ((states[D3DRS_ZENABLE] && states[D3DRS_ZWRITEENABLE]) || states[D3DRS_STENCILENABLE] ||
                        states[D3DRS_TWOSIDEDSTENCILMODE]))
        ++depthTarget->depthWrites;
    return D3D_OK;
}

void SetWindowSurfaceHook(WindowSurfaceHook hook)
{
    SurfaceHook() = std::move(hook);
}

// The list's lock is held over the whole walk. A renderer's destructor needs the same lock before
// it frees anything, so each renderer in the list stays alive while its turn lasts.
void ForgetWindowSurface(void* window)
{
    std::lock_guard<std::mutex> hold(gRenderersLock);
    for (cVulkanRenderer* r : Renderers())
        r->ForgetWindow(window);
}

// A frame waiting in toShow points at this very entry, so Flush has to present it before the entry
// goes. The queue wait covers the present itself, for which there is no fence. A window with no
// entry needs nothing.
void cVulkanRenderer::ForgetWindow(void* window)
{
    std::lock_guard<std::recursive_mutex> hold(m->lock);
    auto it = m->swapChains.find(window);
    if (it == m->swapChains.end())
        return;
    m->Flush();
    vkQueueWaitIdle(m->c.queue);
    if (it->second.chain)
        vkDestroySwapchainKHR(m->c.device, it->second.chain, nullptr);
    if (it->second.surface)
        vkDestroySurfaceKHR(m->c.instance, it->second.surface, nullptr);
    m->Free(it->second.ramped);
    m->swapChains.erase(it);
}

} // namespace compat::d3d9

// Leak reports that lie wholly in the Vulkan driver (Mesa keeps a few allocations of its
// device set-up for the process's life) are not ours to mend.
extern "C" const char* __lsan_default_suppressions();
// LeakSanitizer asks this function for its suppressions when a program defines it. There is one
// "leak:" pattern a line, and a report is dropped when a frame of its allocation stack matches
// one.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvulkan_lvp.so\nleak:libLLVM\n"; }
