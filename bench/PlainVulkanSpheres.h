/*
 * Draws one indexed mesh many times a frame into off-screen colour and depth images and waits for
 * the device to finish. Open makes each object once and uploads the texture; Frame can then be
 * called repeatedly, Pixels copies the colour image back, and Close releases everything. All
 * recording goes through one command buffer and one fence, between Begin and SubmitAndWait, so no
 * more than one submission is ever under way. That is why the mapped uniform memory can be
 * rewritten at the start of each frame without further synchronisation. The choice of eConstants
 * made in Open fixes the descriptor layout, and Frame has to follow it.
 */
#pragma once
// The reference of the Direct3D 9 draw benchmark: the same spheres, texture and shaders
// (their SPIR-V as the D3DX layer compiles them) drawn straight through Vulkan on the same
// device, with only what the frame needs: one pipeline, buffers and texture bound once, and a
// draw's two matrices written into a mapped uniform ring and bound by dynamic offset. One
// submit and one wait a frame, as the layer's present.

#include <vulkan/vulkan.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace BenchD3D9 {

// Owns its Vulkan objects from the instance down. When Open fails it leaves what it has made in
// the members, and Close or the destructor releases that.
class cPlainVulkanSpheres
{
public:
    // What Open needs from the caller. Vertices, indices and texels are copied into buffers and
    // the SPIR-V goes into the pipeline, so the mesh may be dropped once Open has returned.
    struct Mesh
    {
        std::vector<uint8_t> vertices; // 32 bytes a vertex: position, normal, texture coordinates
        // Indices of 16 bits, bound as such in Frame, so they can address at most 65,536 vertices.
        std::vector<uint16_t> indices;
        // Must hold all 4,096 texels, 16,384 bytes, because the upload in Open copies the full 64
        // x 64 area.
        std::vector<uint32_t> texels; // 64 x 64, A8R8G8B8
        // Whole SPIR-V modules as 32-bit words; the entry point of each has to be called main.
        std::vector<uint32_t> vertexSpirv, pixelSpirv;
        uint32_t locations[3] = {0, 1, 2}; // the vertex shader's inputs: position, normal, texture coordinates
    };

    ~cPlainVulkanSpheres() { Close(); }

    // How a draw's constants reach its shaders.
    enum class eConstants
    {
        kDynamicOffsets, // one descriptor set, bound again at the draw's offsets into the ring
        kPushDescriptors // the draw's vertex uniform block pushed as a descriptor (the layer's way)
    };

    // False when there is no Vulkan 1.3 device or any object cannot be made.
    bool Open(const Mesh& mesh, uint32_t width, uint32_t height, eConstants constants)
    {
        // Kept because Frame chooses its way of binding by it, and that must agree with the set
        // layout made below.
        mConstants = constants;
        mWidth = width;
        mHeight = height;
        mIndexCount = uint32_t(mesh.indices.size());
        VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
        // Version 1.3 brings dynamic rendering into the core, so Frame needs no render pass or
        // framebuffer objects.
        app.apiVersion = VK_API_VERSION_1_3;
        VkInstanceCreateInfo ici{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
        ici.pApplicationInfo = &app;
        if (vkCreateInstance(&ici, nullptr, &mInstance) != VK_SUCCESS)
            return false;
        uint32_t n = 0;
        // Asked twice, as usual in Vulkan: first for the count, then for the entries.
        vkEnumeratePhysicalDevices(mInstance, &n, nullptr);
        std::vector<VkPhysicalDevice> devices(n);
        vkEnumeratePhysicalDevices(mInstance, &n, devices.data());
        // The layer's choice: a graphics card first, the software device else.
        for (int pass = 0; pass < 2 && !mPhysical; ++pass)
            for (VkPhysicalDevice d : devices) {
                VkPhysicalDeviceProperties p;
                vkGetPhysicalDeviceProperties(d, &p);
                // The first pass accepts any device that is not a CPU, integrated graphics
                // included; the second accepts only CPU devices. Within a pass the first one
                // listed wins, and a device below 1.3 is never taken.
                if (p.apiVersion >= VK_API_VERSION_1_3 && (p.deviceType != VK_PHYSICAL_DEVICE_TYPE_CPU) == (pass == 0)) {
                    mPhysical = d;
                    mLimits = p.limits;
                    break;
                }
            }
        if (!mPhysical)
            return false;
        // Has to be filled before the first buffer or image is made, as MemoryType searches it.
        vkGetPhysicalDeviceMemoryProperties(mPhysical, &mMemory);
        uint32_t families = 0;
        vkGetPhysicalDeviceQueueFamilyProperties(mPhysical, &families, nullptr);
        std::vector<VkQueueFamilyProperties> fams(families);
        vkGetPhysicalDeviceQueueFamilyProperties(mPhysical, &families, fams.data());
        // Takes the first family with graphics. Such a family can also do transfers, so the single
        // queue serves the texture upload and the read-back too. Reaching the end of the list
        // means there is none.
        uint32_t family = 0;
        while (family < families && !(fams[family].queueFlags & VK_QUEUE_GRAPHICS_BIT))
            ++family;
        if (family == families)
            return false;
        // Support in the API version is not enough: the feature must also be switched on when the
        // device is created, or vkCmdBeginRendering may not be used.
        VkPhysicalDeviceVulkan13Features v13{VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES};
        v13.dynamicRendering = VK_TRUE;
        const float priority = 1.0f;
        VkDeviceQueueCreateInfo qci{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
        qci.queueFamilyIndex = family;
        qci.queueCount = 1;
        qci.pQueuePriorities = &priority;
        VkDeviceCreateInfo dci{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
        dci.pNext = &v13;
        dci.queueCreateInfoCount = 1;
        dci.pQueueCreateInfos = &qci;
        const char* push = VK_KHR_PUSH_DESCRIPTOR_EXTENSION_NAME;
        // The extension is requested only for the mode that uses it, so the dynamic offset mode
        // also runs on devices that lack it.
        if (constants == eConstants::kPushDescriptors) {
            dci.enabledExtensionCount = 1;
            dci.ppEnabledExtensionNames = &push;
        }
        if (vkCreateDevice(mPhysical, &dci, nullptr, &mDevice) != VK_SUCCESS)
            return false;
        vkGetDeviceQueue(mDevice, family, 0, &mQueue);
        // An extension's function is fetched from the device. It may be null in the dynamic offset
        // mode, where it is never called, so null counts as a failure only when pushing.
        mPushDescriptors =
            reinterpret_cast<PFN_vkCmdPushDescriptorSetKHR>(vkGetDeviceProcAddr(mDevice, "vkCmdPushDescriptorSetKHR"));
        if (constants == eConstants::kPushDescriptors && !mPushDescriptors)
            return false;
        const bool pushed = constants == eConstants::kPushDescriptors;
        VkCommandPoolCreateInfo pci{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
        // Without this flag the single command buffer could not be reset on its own, which
        // SubmitAndWait does after each use.
        pci.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
        pci.queueFamilyIndex = family;
        VkCommandBufferAllocateInfo cai{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
        cai.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        cai.commandBufferCount = 1;
        // Created unsignalled, because the first use of the fence is a submit.
        VkFenceCreateInfo fci{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
        if (vkCreateCommandPool(mDevice, &pci, nullptr, &mPool) != VK_SUCCESS)
            return false;
        cai.commandPool = mPool;
        if (vkAllocateCommandBuffers(mDevice, &cai, &mCommands) != VK_SUCCESS ||
            vkCreateFence(mDevice, &fci, nullptr, &mFence) != VK_SUCCESS)
            return false;

        // Buffers: vertices, indices, the texture's staging bytes and the uniform ring.
        mUniformStride = std::max<uint64_t>(256, mLimits.minUniformBufferOffsetAlignment);
        // The ring has a slot for each of 1,024 draws and one more for the pixel stage: with a
        // stride of 256 that is 262,400 bytes. A draw fills only 144 bytes of its slot, but the
        // offset of a uniform block must be a multiple of the device's alignment, hence the
        // stride.
        if (!MakeBuffer(mVertices, mesh.vertices.size(), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, mesh.vertices.data()) ||
            !MakeBuffer(mIndices, mesh.indices.size() * 2, VK_BUFFER_USAGE_INDEX_BUFFER_BIT, mesh.indices.data()) ||
            !MakeBuffer(mStaging, mesh.texels.size() * 4, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, mesh.texels.data()) ||
            !MakeBuffer(mUniforms, mUniformStride * (kRingDraws + 1), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, nullptr))
            return false;
        // Frame never writes the extra slot at the end, so this is what gives the pixel stage's
        // block defined contents.
        std::memset(mUniforms.mapped, 0, size_t(mUniformStride * (kRingDraws + 1)));

        // Images: the colour and depth targets and the texture.
        VkFormatProperties fp;
        // Not all devices can use the 24-bit format as a depth target, but Vulkan guarantees that
        // at least one of these two works. The pipeline must name the same format, so the choice
        // is kept in a member.
        vkGetPhysicalDeviceFormatProperties(mPhysical, VK_FORMAT_D24_UNORM_S8_UINT, &fp);
        mDepthFormat = (fp.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT)
                           ? VK_FORMAT_D24_UNORM_S8_UINT
                           : VK_FORMAT_D32_SFLOAT_S8_UINT;
        if (!MakeImage(mColour, VK_FORMAT_B8G8R8A8_UNORM, width, height, VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
                       VK_IMAGE_ASPECT_COLOR_BIT) ||
            !MakeImage(mDepth, mDepthFormat, width, height, VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
                       VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT) ||
            !MakeImage(mTexture, VK_FORMAT_B8G8R8A8_UNORM, 64, 64,
                       VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT, VK_IMAGE_ASPECT_COLOR_BIT))
            return false;
        // The fields not set here stay zero, which means repeat addressing and the nearest mip
        // level. A maxLod of 0.25 keeps sampling on level 0, the only one there is, yet still lets
        // the sampler tell minifying from magnifying.
        VkSamplerCreateInfo sci{VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO};
        sci.magFilter = sci.minFilter = VK_FILTER_LINEAR;
        sci.maxLod = 0.25f;
        if (vkCreateSampler(mDevice, &sci, nullptr, &mSampler) != VK_SUCCESS)
            return false;

        // The set: both stages' uniform blocks (dynamic offsets) and the pixel sampler s0.
        VkDescriptorSetLayoutBinding bindings[3]{};
        // Binding 0 is the vertex stage's block, 1 the pixel stage's block and 2 the texture with
        // its sampler. Frame relies on these numbers for the order of its offsets and for its
        // pushed writes.
        for (uint32_t i = 0; i < 3; ++i) {
            bindings[i].binding = i;
            bindings[i].descriptorCount = 1;
            bindings[i].descriptorType = i == 2   ? VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER
                                         : pushed ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER
                                                  : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
            // Each binding for the stage that reads it: the device then updates that stage only.
            bindings[i].stageFlags = i == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
        }
        VkDescriptorSetLayoutCreateInfo sli{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
        sli.bindingCount = 3;
        sli.pBindings = bindings;
        // Sets with this flag are never allocated from a pool, which is why the pool and the set
        // below are made only for dynamic offsets.
        if (pushed)
            sli.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_PUSH_DESCRIPTOR_BIT_KHR;
        if (vkCreateDescriptorSetLayout(mDevice, &sli, nullptr, &mSetLayout) != VK_SUCCESS)
            return false;
        VkPipelineLayoutCreateInfo pli{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
        pli.setLayoutCount = 1;
        pli.pSetLayouts = &mSetLayout;
        if (vkCreatePipelineLayout(mDevice, &pli, nullptr, &mLayout) != VK_SUCCESS)
            return false;
        const VkDescriptorPoolSize sizes[2] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC, 2},
                                               {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1}};
        VkDescriptorPoolCreateInfo dpi{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
        dpi.maxSets = 1;
        dpi.poolSizeCount = 2;
        dpi.pPoolSizes = sizes;
        // Filled before the branch because both modes use it: the set written below and the
        // descriptors that Frame pushes. The layout named here is the one the images are moved to
        // at the end of Open.
        mImageInfo = {mSampler, mTexture.view, VK_IMAGE_LAYOUT_GENERAL};
        if (!pushed) {
            if (vkCreateDescriptorPool(mDevice, &dpi, nullptr, &mDescriptorPool) != VK_SUCCESS)
                return false;
            VkDescriptorSetAllocateInfo dsa{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
            dsa.descriptorPool = mDescriptorPool;
            dsa.descriptorSetCount = 1;
            dsa.pSetLayouts = &mSetLayout;
            if (vkAllocateDescriptorSets(mDevice, &dsa, &mSet) != VK_SUCCESS)
                return false;
            // The range is 9 registers of 16 bytes, 144 in all, starting at offset 0. The offset
            // given at bind time is added to it, so this one description reaches any slot, for
            // both uniform bindings.
            const VkDescriptorBufferInfo uniform{mUniforms.buffer, 0, kVertexSlots * 16};
            VkWriteDescriptorSet writes[3]{};
            for (uint32_t i = 0; i < 3; ++i) {
                // Both pointers are filled in for each write; Vulkan reads only the one that fits
                // the descriptor type.
                writes[i] = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
                writes[i].dstSet = mSet;
                writes[i].dstBinding = i;
                writes[i].descriptorCount = 1;
                writes[i].descriptorType = bindings[i].descriptorType;
                writes[i].pBufferInfo = &uniform;
                writes[i].pImageInfo = &mImageInfo;
            }
            // The set is written once and never changed again; from here on only its offsets vary.
            vkUpdateDescriptorSets(mDevice, 3, writes, 0, nullptr);
        }

        // Comes after the pipeline layout and the choice of depth format, as it uses both.
        if (!MakePipeline(mesh))
            return false;

        // The images into the general layout and the texture's texels up, once.
        Begin();
        for (Image* i : {&mColour, &mDepth, &mTexture}) {
            // The old layout stays at zero, which is undefined, so any earlier contents are
            // dropped; nothing has been drawn yet. Keeping all images in the general layout
            // afterwards spares each frame its layout transitions.
            VkImageMemoryBarrier ib{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
            ib.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
            ib.newLayout = VK_IMAGE_LAYOUT_GENERAL;
            ib.srcQueueFamilyIndex = ib.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            ib.image = i->image;
            // The aspect must name depth and stencil together for the depth image, so each image
            // carries its own.
            ib.subresourceRange = {i->aspect, 0, 1, 0, 1};
            vkCmdPipelineBarrier(mCommands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                                 nullptr, 0, nullptr, 1, &ib);
        }
        // A buffer row length of zero means the texels are packed without gaps, as they are in the
        // mesh.
        VkBufferImageCopy copy{};
        copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.imageExtent = {64, 64, 1};
        vkCmdCopyBufferToImage(mCommands, mStaging.buffer, mTexture.image, VK_IMAGE_LAYOUT_GENERAL, 1, &copy);
        // Makes the copied texels visible to the shaders of later frames.
        VkMemoryBarrier mb{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
        mb.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
        mb.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT;
        vkCmdPipelineBarrier(mCommands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1, &mb,
                             0, nullptr, 0, nullptr);
        // Once this returns the texture is in place, so the first Frame pays nothing for the
        // upload.
        SubmitAndWait();
        return true;
    }

    // One frame: the targets cleared, then a draw per pair of matrices (16 floats each, rows
    // as the shaders' column packing reads them) with the light in register 8.
    void Frame(const std::vector<float>& matrices, const float light[4])
    {
        Begin();
        VkRenderingAttachmentInfo colour{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
        colour.imageView = mColour.view;
        colour.imageLayout = VK_IMAGE_LAYOUT_GENERAL;
        // The earlier contents are loaded because the clearing is done by a command inside the
        // pass, not by the load operation.
        colour.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
        colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        // Takes over layout, load and store from the colour attachment. Depth and stencil lie in
        // one image, so the same description serves both below.
        VkRenderingAttachmentInfo depth = colour;
        depth.imageView = mDepth.view;
        VkRenderingInfo ri{VK_STRUCTURE_TYPE_RENDERING_INFO};
        ri.renderArea = {{0, 0}, {mWidth, mHeight}};
        ri.layerCount = 1;
        ri.colorAttachmentCount = 1;
        ri.pColorAttachments = &colour;
        ri.pDepthAttachment = &depth;
        ri.pStencilAttachment = &depth;
        vkCmdBeginRendering(mCommands, &ri);
        // Cleared as the layer clears (on lavapipe a clearing load takes far longer).
        VkClearAttachment clears[2] = {{VK_IMAGE_ASPECT_COLOR_BIT, 0, {}},
                                       {VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT, 0, {}}};
        // Each channel is 32 / 255, which the 8-bit format stores as exactly 0x20, so an untouched
        // pixel reads back as 0xFF202020.
        clears[0].clearValue.color = {{0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, 1.0f}};
        // The farthest depth, so the first fragment at any pixel passes the less-or-equal test.
        clears[1].clearValue.depthStencil = {1.0f, 0};
        const VkClearRect area{{{0, 0}, {mWidth, mHeight}}, 0, 1};
        // This command is only valid between the begin and the end of rendering, and it must come
        // before the draws.
        vkCmdClearAttachments(mCommands, 2, clears, 1, &area);
        vkCmdBindPipeline(mCommands, VK_PIPELINE_BIND_POINT_GRAPHICS, mPipeline);
        // The layer's viewport: pixel centres on whole coordinates, y up.
        const VkViewport viewport{0.5f, float(mHeight) + 0.5f, float(mWidth), -float(mHeight), 0.0f, 1.0f};
        const VkRect2D scissor{{0, 0}, {mWidth, mHeight}};
        // Both are dynamic in the pipeline and must be set in each recording before a draw. With a
        // height of 600 the viewport starts at y 600.5 and runs by -600, so the top of clip space
        // lands on 0.5 and the bottom on 600.5.
        vkCmdSetViewport(mCommands, 0, 1, &viewport);
        vkCmdSetScissor(mCommands, 0, 1, &scissor);
        const VkDeviceSize zero = 0;
        // Bound once for the whole frame, since all draws share the mesh.
        vkCmdBindVertexBuffers(mCommands, 0, 1, &mVertices.buffer, &zero);
        vkCmdBindIndexBuffer(mCommands, mIndices.buffer, 0, VK_INDEX_TYPE_UINT16);
        // A draw takes 32 floats, two matrices of 16. An incomplete tail is ignored: 70 floats
        // make two draws, and an empty vector gives a frame that is only cleared.
        const size_t draws = matrices.size() / 32;
        auto* ring = static_cast<uint8_t*>(mUniforms.mapped);
        // The pixel stage's block (it reads no constants) stays at the last slot.
        const uint32_t pixelOffset = uint32_t(mUniformStride * kRingDraws);
        for (size_t i = 0; i < draws; ++i) {
            // With a stride of 256, draw 3 writes from byte 768.
            const uint32_t at = uint32_t((i % kRingDraws) * mUniformStride);
            // The matrices fill bytes 0 to 127, registers 0 to 7, and the light follows at byte
            // 128 as register 8. Together that is the 144 bytes the descriptor covers. The memory
            // is coherent, so no flush is needed before the submit.
            std::memcpy(ring + at, &matrices[i * 32], 32 * sizeof(float));
            std::memcpy(ring + at + 128, light, 16);
            if (mConstants == eConstants::kDynamicOffsets) {
                // Dynamic offsets are matched to the dynamic bindings in rising order, so the
                // vertex block's comes first and the pixel block's second.
                const uint32_t offsets[2] = {at, pixelOffset};
                vkCmdBindDescriptorSets(mCommands, VK_PIPELINE_BIND_POINT_GRAPHICS, mLayout, 0, 1, &mSet, 2, offsets);
            } else {
                // The vertex stage's block each draw; the pixel stage's block and sampler once.
                const VkDescriptorBufferInfo uniforms[2] = {{mUniforms.buffer, at, kVertexSlots * 16},
                                                            {mUniforms.buffer, pixelOffset, 16}};
                VkWriteDescriptorSet writes[3]{};
                // Pushed descriptors stay in force for later draws recorded with the same layout,
                // so after the first draw only binding 0 has to be pushed again.
                const uint32_t count = i == 0 ? 3 : 1;
                for (uint32_t b = 0; b < count; ++b) {
                    writes[b] = {VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
                    // No destination set is given, because a push goes into the command buffer and
                    // not into a set.
                    writes[b].dstBinding = b;
                    writes[b].descriptorCount = 1;
                    writes[b].descriptorType =
                        b == 2 ? VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER : VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
                    // Binding 2 has no uniform block; index 0 only keeps the access inside the
                    // array, as a sampler write uses the image pointer.
                    writes[b].pBufferInfo = &uniforms[b < 2 ? b : 0];
                    writes[b].pImageInfo = &mImageInfo;
                }
                mPushDescriptors(mCommands, VK_PIPELINE_BIND_POINT_GRAPHICS, mLayout, 0, count, writes);
            }
            vkCmdDrawIndexed(mCommands, mIndexCount, 1, 0, 0, 0);
        }
        vkCmdEndRendering(mCommands);
        // When this returns the device has finished the frame, so the next call may overwrite the
        // ring and Pixels may read the target.
        SubmitAndWait();
    }

    // The colour target's pixels, rows top down, A8R8G8B8 (read back to check the harness).
    std::vector<uint32_t> Pixels()
    {
        std::vector<uint32_t> pixels(size_t(mWidth) * mHeight);
        Buffer readBack;
        // Makes a temporary buffer for this call alone; if that fails, the result is empty, which
        // a caller can tell from a real picture.
        if (!MakeBuffer(readBack, pixels.size() * 4, VK_BUFFER_USAGE_TRANSFER_DST_BIT, nullptr))
            return {};
        Begin();
        VkBufferImageCopy copy{};
        copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        copy.imageExtent = {mWidth, mHeight, 1};
        // Possible because MakeImage adds the transfer source usage to each image. The zero row
        // length in the copy packs the rows without gaps, so the buffer has the layout of the
        // vector.
        vkCmdCopyImageToBuffer(mCommands, mColour.image, VK_IMAGE_LAYOUT_GENERAL, readBack.buffer, 1, &copy);
        SubmitAndWait();
        // Only valid after the wait above, when the copy has been carried out. Read as 32-bit
        // words on a little-endian machine, the bytes blue, green, red, alpha become A8R8G8B8.
        std::memcpy(pixels.data(), readBack.mapped, pixels.size() * 4);
        Free(readBack);
        return pixels;
    }

    void Close()
    {
        // Without a device nothing but the instance can exist. A second Close ends here as well,
        // since both handles are cleared below, so the destructor may follow an explicit call.
        if (!mDevice) {
            if (mInstance)
                vkDestroyInstance(mInstance, nullptr);
            mInstance = VK_NULL_HANDLE;
            return;
        }
        // Objects may not be destroyed while the device still uses them.
        vkDeviceWaitIdle(mDevice);
        // The destroy functions ignore null handles, so this sequence also clears up after an Open
        // that stopped halfway.
        vkDestroyPipeline(mDevice, mPipeline, nullptr);
        vkDestroyPipelineLayout(mDevice, mLayout, nullptr);
        // Null in the push descriptor mode, which makes no pool. Destroying the pool also frees
        // the set allocated from it.
        if (mDescriptorPool)
            vkDestroyDescriptorPool(mDevice, mDescriptorPool, nullptr);
        vkDestroyDescriptorSetLayout(mDevice, mSetLayout, nullptr);
        vkDestroySampler(mDevice, mSampler, nullptr);
        for (Image* i : {&mColour, &mDepth, &mTexture})
            Free(*i);
        for (Buffer* b : {&mVertices, &mIndices, &mStaging, &mUniforms})
            Free(*b);
        vkDestroyFence(mDevice, mFence, nullptr);
        // Frees the command buffer along with the pool.
        vkDestroyCommandPool(mDevice, mPool, nullptr);
        // The device goes after all objects made from it, and the instance after the device.
        vkDestroyDevice(mDevice, nullptr);
        vkDestroyInstance(mInstance, nullptr);
        mDevice = VK_NULL_HANDLE;
        mInstance = VK_NULL_HANDLE;
    }

private:
    // Slots in the uniform ring for the draws' constants. The pixel stage's block lies directly
    // behind them, at byte 262,144 when the stride is 256.
    static constexpr uint32_t kRingDraws = 1024;
    static constexpr uint64_t kVertexSlots = 9; // the registers the vertex shader reads

    // A buffer with a memory allocation of its own, which stays mapped from MakeBuffer until Free.
    struct Buffer
    {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        void* mapped = nullptr;
    };
    // An image with its own memory and a single view. The aspect is remembered for the barriers in
    // Open.
    struct Image
    {
        VkImage image = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        VkImageView view = VK_NULL_HANDLE;
        VkImageAspectFlags aspect = 0;
    };

    // Finds the lowest memory type that the resource allows and that has all the wanted
    // properties. Bit i of bits stands for type i: with bits 6, types 1 and 2 are allowed, and if
    // only type 2 has the properties, the result is 2.
    uint32_t MemoryType(uint32_t bits, VkMemoryPropertyFlags wanted) const
    {
        for (uint32_t i = 0; i < mMemory.memoryTypeCount; ++i)
            if ((bits & (1u << i)) && (mMemory.memoryTypes[i].propertyFlags & wanted) == wanted)
                return i;
        return 0;
    }

    // Makes a buffer in memory that the host can write, maps it and copies the bytes in if any are
    // given; with null the contents are undefined. On failure the handles made so far stay in b
    // for Free to release.
    bool MakeBuffer(Buffer& b, uint64_t size, VkBufferUsageFlags usage, const void* bytes)
    {
        VkBufferCreateInfo bci{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
        bci.size = size;
        bci.usage = usage;
        if (vkCreateBuffer(mDevice, &bci, nullptr, &b.buffer) != VK_SUCCESS)
            return false;
        VkMemoryRequirements req;
        vkGetBufferMemoryRequirements(mDevice, b.buffer, &req);
        VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        // The size the driver asks for, which can be larger than the buffer itself because of
        // alignment.
        mai.allocationSize = req.size;
        mai.memoryTypeIndex =
            MemoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        if (vkAllocateMemory(mDevice, &mai, nullptr, &b.memory) != VK_SUCCESS)
            return false;
        vkBindBufferMemory(mDevice, b.buffer, b.memory, 0);
        // Mapped for the buffer's whole life, so Frame can write constants without mapping each
        // time.
        if (vkMapMemory(mDevice, b.memory, 0, VK_WHOLE_SIZE, 0, &b.mapped) != VK_SUCCESS)
            return false;
        if (bytes)
            std::memcpy(b.mapped, bytes, size_t(size));
        return true;
    }

    // Makes a single-level, single-sample 2D image in device memory and a view of all of it. The
    // handles go into i as they are made, so after a failure Close can still free them.
    bool MakeImage(Image& i, VkFormat format, uint32_t width, uint32_t height, VkImageUsageFlags usage,
                   VkImageAspectFlags aspect)
    {
        i.aspect = aspect;
        VkImageCreateInfo ici{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
        ici.imageType = VK_IMAGE_TYPE_2D;
        ici.format = format;
        ici.extent = {width, height, 1};
        ici.mipLevels = 1;
        ici.arrayLayers = 1;
        ici.samples = VK_SAMPLE_COUNT_1_BIT;
        ici.tiling = VK_IMAGE_TILING_OPTIMAL;
        // Lets any of these images be copied from, which Pixels needs for the colour target.
        ici.usage = usage | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
        if (vkCreateImage(mDevice, &ici, nullptr, &i.image) != VK_SUCCESS)
            return false;
        VkMemoryRequirements req;
        vkGetImageMemoryRequirements(mDevice, i.image, &req);
        VkMemoryAllocateInfo mai{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
        mai.allocationSize = req.size;
        mai.memoryTypeIndex = MemoryType(req.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        if (vkAllocateMemory(mDevice, &mai, nullptr, &i.memory) != VK_SUCCESS)
            return false;
        // Memory must be bound before a view of the image can be created.
        vkBindImageMemory(mDevice, i.image, i.memory, 0);
        VkImageViewCreateInfo vci{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
        vci.image = i.image;
        vci.viewType = VK_IMAGE_VIEW_TYPE_2D;
        vci.format = format;
        vci.subresourceRange = {aspect, 0, 1, 0, 1};
        return vkCreateImageView(mDevice, &vci, nullptr, &i.view) == VK_SUCCESS;
    }

    // Builds the one pipeline from the mesh's two shaders, with fixed states for opaque,
    // depth-tested triangles. The shader modules are needed only while it is being created.
    bool MakePipeline(const Mesh& mesh)
    {
        VkShaderModule modules[2] = {};
        for (int s = 0; s < 2; ++s) {
            const std::vector<uint32_t>& words = s == 0 ? mesh.vertexSpirv : mesh.pixelSpirv;
            VkShaderModuleCreateInfo smi{VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO};
            // Vulkan wants the size in bytes, while the vector counts 32-bit words.
            smi.codeSize = words.size() * 4;
            smi.pCode = words.data();
            if (vkCreateShaderModule(mDevice, &smi, nullptr, &modules[s]) != VK_SUCCESS)
                return false;
        }
        VkPipelineShaderStageCreateInfo stages[2]{};
        for (int s = 0; s < 2; ++s) {
            stages[s] = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
            stages[s].stage = s == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
            stages[s].module = modules[s];
            stages[s].pName = "main";
        }
        const VkVertexInputBindingDescription binding{0, 32, VK_VERTEX_INPUT_RATE_VERTEX};
        // Position takes bytes 0 to 11, the normal 12 to 23 and the texture coordinates 24 to 31,
        // which adds up to the stride of 32. The locations come from the mesh, since the compiled
        // shader decides them.
        const VkVertexInputAttributeDescription attributes[3] = {
            {mesh.locations[0], 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
            {mesh.locations[1], 0, VK_FORMAT_R32G32B32_SFLOAT, 12},
            {mesh.locations[2], 0, VK_FORMAT_R32G32_SFLOAT, 24}};
        VkPipelineVertexInputStateCreateInfo vi{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
        vi.vertexBindingDescriptionCount = 1;
        vi.pVertexBindingDescriptions = &binding;
        vi.vertexAttributeDescriptionCount = 3;
        vi.pVertexAttributeDescriptions = attributes;
        VkPipelineInputAssemblyStateCreateInfo ia{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
        ia.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
        VkPipelineViewportStateCreateInfo vp{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
        // Only the counts are fixed here; Frame sets the rectangles themselves.
        vp.viewportCount = vp.scissorCount = 1;
        VkPipelineRasterizationStateCreateInfo rs{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
        rs.polygonMode = VK_POLYGON_MODE_FILL;
        // Facing is judged in framebuffer coordinates, after the negative viewport height has
        // turned the picture over. Changing the viewport's sign would therefore change which faces
        // are culled.
        rs.frontFace = VK_FRONT_FACE_CLOCKWISE;
        rs.cullMode = VK_CULL_MODE_BACK_BIT; // Direct3D's default counter-clockwise culling
        rs.lineWidth = 1.0f;
        VkPipelineMultisampleStateCreateInfo ms{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
        ms.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
        VkPipelineDepthStencilStateCreateInfo ds{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
        ds.depthTestEnable = ds.depthWriteEnable = VK_TRUE;
        ds.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
        VkPipelineColorBlendAttachmentState blend{};
        // All four channels. Left at zero, the mask would let no colour reach the target.
        blend.colorWriteMask = 0xF;
        VkPipelineColorBlendStateCreateInfo cb{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
        cb.attachmentCount = 1;
        cb.pAttachments = &blend;
        const VkDynamicState dynamic[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
        VkPipelineDynamicStateCreateInfo dy{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
        dy.dynamicStateCount = 2;
        dy.pDynamicStates = dynamic;
        const VkFormat colourFormat = VK_FORMAT_B8G8R8A8_UNORM;
        // Stands in for a render pass: it names the formats of the attachments, which must be
        // those of the images that Frame renders to.
        VkPipelineRenderingCreateInfo rci{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
        rci.colorAttachmentCount = 1;
        rci.pColorAttachmentFormats = &colourFormat;
        rci.depthAttachmentFormat = rci.stencilAttachmentFormat = mDepthFormat;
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
        gci.layout = mLayout;
        const bool made = vkCreateGraphicsPipelines(mDevice, VK_NULL_HANDLE, 1, &gci, nullptr, &mPipeline) == VK_SUCCESS;
        // The finished pipeline no longer needs the modules, so they go whether or not it could be
        // made.
        for (VkShaderModule m : modules)
            vkDestroyShaderModule(mDevice, m, nullptr);
        return made;
    }

    // Opens the single command buffer for recording. It must be in its reset state, which
    // SubmitAndWait leaves behind, so the two have to be called in pairs.
    void Begin()
    {
        VkCommandBufferBeginInfo bi{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
        bi.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(mCommands, &bi);
    }

    // Ends the recording, runs it and blocks until the device is done, then prepares fence and
    // command buffer for the next Begin.
    void SubmitAndWait()
    {
        vkEndCommandBuffer(mCommands);
        VkSubmitInfo si{VK_STRUCTURE_TYPE_SUBMIT_INFO};
        si.commandBufferCount = 1;
        si.pCommandBuffers = &mCommands;
        vkQueueSubmit(mQueue, 1, &si, mFence);
        vkWaitForFences(mDevice, 1, &mFence, VK_TRUE, UINT64_MAX);
        // A fence must be unsignalled when it is submitted, so it is reset after each wait.
        vkResetFences(mDevice, 1, &mFence);
        vkResetCommandBuffer(mCommands, 0);
    }

    // Accepts an empty Buffer, as Vulkan ignores null handles here. Freeing the memory also ends
    // its mapping, and clearing the struct leaves no stale handle or pointer behind.
    void Free(Buffer& b)
    {
        vkDestroyBuffer(mDevice, b.buffer, nullptr);
        vkFreeMemory(mDevice, b.memory, nullptr);
        b = {};
    }

    // The view goes before its image, and the image before the memory it is bound to.
    void Free(Image& i)
    {
        vkDestroyImageView(mDevice, i.view, nullptr);
        vkDestroyImage(mDevice, i.image, nullptr);
        vkFreeMemory(mDevice, i.memory, nullptr);
        i = {};
    }

    eConstants mConstants = eConstants::kDynamicOffsets;
    PFN_vkCmdPushDescriptorSetKHR mPushDescriptors = nullptr;
    VkDescriptorImageInfo mImageInfo{};
    uint32_t mWidth = 0, mHeight = 0, mIndexCount = 0;
    // The distance between ring slots; Open raises it when the device demands a coarser alignment
    // than 256.
    uint64_t mUniformStride = 256;
    VkInstance mInstance = VK_NULL_HANDLE;
    VkPhysicalDevice mPhysical = VK_NULL_HANDLE;
    VkPhysicalDeviceLimits mLimits{};
    VkPhysicalDeviceMemoryProperties mMemory{};
    VkDevice mDevice = VK_NULL_HANDLE;
    VkQueue mQueue = VK_NULL_HANDLE;
    VkCommandPool mPool = VK_NULL_HANDLE;
    // The only command buffer, shared by the upload, the frames and the read-back.
    VkCommandBuffer mCommands = VK_NULL_HANDLE;
    VkFence mFence = VK_NULL_HANDLE;
    // The staging buffer is used only by the upload in Open but is kept until Close.
    Buffer mVertices, mIndices, mStaging, mUniforms;
    Image mColour, mDepth, mTexture;
    VkFormat mDepthFormat = VK_FORMAT_D24_UNORM_S8_UINT;
    VkSampler mSampler = VK_NULL_HANDLE;
    VkDescriptorSetLayout mSetLayout = VK_NULL_HANDLE;
    VkPipelineLayout mLayout = VK_NULL_HANDLE;
    VkDescriptorPool mDescriptorPool = VK_NULL_HANDLE;
    // Stays null with push descriptors, where Frame passes the bindings directly into the command
    // buffer.
    VkDescriptorSet mSet = VK_NULL_HANDLE;
    VkPipeline mPipeline = VK_NULL_HANDLE;
};

} // namespace BenchD3D9
